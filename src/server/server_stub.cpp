// Placeholder until the engine lands.
#include "server/server.h"
namespace server {
Error::Error(const QString& m, const QString& s) : std::runtime_error(m.toStdString()), message_(m), statement_(s) {}
}
