#include "platform/own_library.h"

#include "platform/exe_name.h"

#include <QFile>
#include <dlfcn.h>

namespace platform {

void* ownLibraryFunction(const QString& fileName, const char* symbol, QString* error) {
    const QString path = programDir() + QLatin1Char('/') + fileName;
    const QByteArray file = QFile::encodeName(path);
    if (!file.startsWith('/')) {
        *error = QStringLiteral("%1: the program's folder is unknown").arg(path);
        return nullptr;
    }
    // Bound at once: a library that does not fit this program fails here, not in the middle
    // of a run.
    void* handle = ::dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    void* fn = ::dlsym(handle, symbol);
    if (!fn) {
        *error = QStringLiteral("%1: no function %2").arg(path, QLatin1String(symbol));
        ::dlclose(handle);
        return nullptr;
    }
    return fn;
}

}  // namespace platform
