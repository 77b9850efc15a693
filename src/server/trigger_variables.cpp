// The values of triggers' variables (trigger_translate.h): kept on each handle by trigger and
// name, from the statement of the body that assigns one to the statements that read it.
#include "server/trigger_translate.h"

#include <QByteArray>
#include <QHash>
#include <sqlite3.h>

namespace server {

namespace {

struct KeptValues {
    QHash<QByteArray, sqlite3_value*> values;
    ~KeptValues() {
        for (sqlite3_value* v : std::as_const(values)) sqlite3_value_free(v);
    }
};

QByteArray keyOf(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QByteArray(text ? text : "", sqlite3_value_bytes(v));
}

// __vix_var_set(key, value)
void setValue(sqlite3_context* c, int, sqlite3_value** argv) {
    auto* kept = static_cast<KeptValues*>(sqlite3_user_data(c));
    sqlite3_value* copy = sqlite3_value_dup(argv[1]);
    if (!copy) {
        sqlite3_result_error_nomem(c);
        return;
    }
    sqlite3_value*& slot = kept->values[keyOf(argv[0])];
    sqlite3_value_free(slot);
    slot = copy;
    sqlite3_result_null(c);
}

// __vix_var(key): NULL for a variable never assigned on this handle.
void getValue(sqlite3_context* c, int, sqlite3_value** argv) {
    auto* kept = static_cast<KeptValues*>(sqlite3_user_data(c));
    const auto it = kept->values.constFind(keyOf(argv[0]));
    if (it == kept->values.constEnd()) sqlite3_result_null(c);
    else sqlite3_result_value(c, *it);
}

void dropValues(void* p) { delete static_cast<KeptValues*>(p); }

}  // namespace

void registerTriggerVariables(sqlite3* db) {
    auto* kept = new KeptValues;
    // The reader first: the setter's registration owns the values, and replacing it frees
    // the ones an earlier registration made.
    sqlite3_create_function_v2(db, "__vix_var", 1, SQLITE_UTF8, kept, getValue, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "__vix_var_set", 2, SQLITE_UTF8, kept, setValue, nullptr, nullptr, dropValues);
}

}  // namespace server
