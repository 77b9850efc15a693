#include "server/function_names.h"

#include <QSet>

namespace server {

bool isSqlAnywhereFunction(const QString& name) {
    // SQL Anywhere 12's alphabetical list of functions (SQL functions: aggregate, bit array,
    // data type conversion, date and time, HTTP, miscellaneous, numeric, string, system, text
    // and XML functions), lower case.
    static const QSet<QString> names = [] {
        QSet<QString> out;
        const char* const all[] = {
            "abs", "acos", "aes_decrypt", "aes_encrypt", "argn", "ascii", "asin", "atan", "atan2", "atn2",
            "avg", "base64_decode", "base64_encode", "bit_and", "bit_length", "bit_or", "bit_substr",
            "bit_xor", "byte_length", "byte_substr", "cast", "ceiling", "char", "char_length",
            "charindex", "coalesce", "compare", "compress", "connection_extended_property",
            "connection_property", "convert", "corr", "cos", "cot", "count", "count_set_bits",
            "covar_pop", "covar_samp", "csconvert", "cume_dist", "datalength", "date", "dateadd",
            "datediff", "dateformat", "datename", "datepart", "datetime", "day", "dayname", "days",
            "db_extended_property", "db_id", "db_name", "db_property", "decompress", "decrypt",
            "degrees", "dense_rank", "difference", "dow", "encrypt", "errormsg", "estimate",
            "estimate_source", "event_condition", "event_condition_name", "event_parameter", "exp",
            "experience_estimate", "explanation", "exprtype", "extended_property", "first_value",
            "floor", "get_bit", "get_identity", "getdate", "graphical_plan", "greater", "grouping",
            "hash", "hextoint", "hour", "hours", "html_decode", "html_encode", "html_plan",
            "http_body", "http_decode", "http_encode", "http_header", "http_response_header",
            "http_variable", "ifnull", "index_estimate", "insertstr", "inttohex", "isdate", "isnull",
            "isnumeric", "last_value", "lcase", "left", "length", "lesser", "list", "locate", "log",
            "log10", "lower", "ltrim", "max", "min", "minute", "minutes", "mod", "month", "monthname",
            "months", "newid", "next_connection", "next_database", "next_http_header",
            "next_http_response_header", "next_http_variable", "next_soap_header", "now", "nullif",
            "number", "openxml", "patindex", "percent_rank", "percentile_cont", "percentile_disc",
            "pi", "plan", "power", "property", "property_description", "property_name",
            "property_number", "quarter", "radians", "rand", "rank", "read_client_file",
            "regr_avgx", "regr_avgy", "regr_count", "regr_intercept", "regr_r2", "regr_slope",
            "regr_sxx", "regr_sxy", "regr_syy", "remainder", "repeat", "replace", "replicate",
            "reverse", "right", "round", "row_number", "rowid", "rtrim", "second", "seconds",
            "set_bit", "set_bits", "sign", "similar", "sin", "soap_header", "sortkey", "soundex",
            "space", "sqldialect", "sqlflagger", "sqrt", "stack_trace", "stddev", "stddev_pop",
            "stddev_samp", "str", "str_replace", "string", "strtouuid", "stuff", "substring",
            "substr", "sum", "suser_id", "suser_name", "tan", "textptr", "today", "traceback",
            "transactsql", "trim", "truncnum", "tsequal", "ucase", "unicode", "unistr", "upper",
            "user_id", "user_name", "uuidtostr", "var_pop", "var_samp", "variance", "varexists",
            "weeks", "write_client_file", "xmlagg", "xmlconcat", "xmlelement", "xmlforest",
            "xmlgen", "year", "years", "ymd",
            // Not among the pages read for this list, but named by other SQL dialects: a call
            // of one is refused as not supported, never taken for a name the server lacks.
            "greatest", "least",
            // GROUP BY ROLLUP ( ... ) and CUBE ( ... ), which read like calls.
            "rollup", "cube",
        };
        for (const char* n : all) out.insert(QString::fromLatin1(n));
        return out;
    }();
    return names.contains(name.toLower());
}

}  // namespace server
