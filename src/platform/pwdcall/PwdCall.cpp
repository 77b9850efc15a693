// Stand-in password provider: the password comes from a setting, never from this code.
// TAVIX_DB_PASSWORD holds it, or TAVIX_DB_PASSWORD_FILE names a file that only its owner
// may read. Returns an empty text when neither gives one.
#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <sys/stat.h>

extern "C" __attribute__((visibility("default"))) const char* PasswordCall() {
    static QByteArray value;
    const auto env = QProcessEnvironment::systemEnvironment();
    if (env.contains("TAVIX_DB_PASSWORD")) {
        value = env.value("TAVIX_DB_PASSWORD").toUtf8();
        return value.constData();
    }
    const QString file = env.value("TAVIX_DB_PASSWORD_FILE");
    value.clear();
    if (!file.isEmpty()) {
        struct stat st {};
        const QByteArray path = QFile::encodeName(file);
        // Refused when anyone but the owner may read or write it.
        if (::stat(path.constData(), &st) == 0 && (st.st_mode & 077) == 0) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) value = f.readAll().trimmed();
        }
    }
    return value.constData();
}
