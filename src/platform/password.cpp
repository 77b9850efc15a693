#include "platform/password.h"

#include <QFile>
#include <dlfcn.h>
#include <fcntl.h>
#include <optional>

namespace platform {

namespace {

std::function<PasswordResult(const QString&)>& passwordOverride() {
    static std::function<PasswordResult(const QString&)> fn;
    return fn;
}

// The open file a starting program handed over stays open for a program this one starts in
// turn only when it hands it on itself: any program started otherwise never inherits it.
void keepHandedPasswordFromChildren() {
    bool ok = false;
    const int fd = qEnvironmentVariable("TAVIX_DB_PASSWORD_FD").toInt(&ok);
    if (!ok || fd <= 2) return;
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace

PasswordResult obtainPassword(const QString& programDir) {
    keepHandedPasswordFromChildren();
    if (passwordOverride()) return passwordOverride()(programDir);
    PasswordResult r;
    // An absolute path, so the loader never searches its own paths for the provider.
    const QByteArray lib = QFile::encodeName(programDir + QStringLiteral("/libPwdCall.so"));
    void* handle = lib.startsWith('/') ? ::dlopen(lib.constData(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!handle) {
        r.errorText = QStringLiteral("\rDll Load 실패!");
        return r;
    }
    using PasswordCallFn = const char* (*)();
    auto call = reinterpret_cast<PasswordCallFn>(::dlsym(handle, "PasswordCall"));
    if (!call) {
        ::dlclose(handle);
        r.errorText = QStringLiteral("\rDLL에서 Fuction Address 호출실패");
        return r;
    }
    const char* text = call();
    r.password = text ? QString::fromUtf8(text) : QString();
    ::dlclose(handle);
    r.ok = true;
    return r;
}

namespace {
std::optional<QString>& held() {
    static std::optional<QString> p;
    return p;
}
}  // namespace

void holdPassword(const QString& password) { held() = password; }

const QString* heldPassword() { return held() ? &*held() : nullptr; }

void setPasswordOverride(std::function<PasswordResult(const QString&)> fn) {
    passwordOverride() = std::move(fn);
}

}  // namespace platform
