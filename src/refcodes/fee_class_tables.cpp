#include "refcodes/fee_class_tables.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "refcodes/disease_tables.h"
#include "refcodes/fee_class_codes.h"

namespace refcodes {

namespace {

// A class-name table with a single code: code, name, second name.
Shape nameTable(const QString& table, const QString& prefix) {
    return {table, " \"" + prefix + "_code\" char(3) NOT NULL,\n \"" + prefix + "_name\" char(60) NOT NULL,\n \"" +
                       prefix + "_ename\" char(60) NULL,\n PRIMARY KEY (\"" + prefix + "_code\")"};
}

struct NameTable {
    Shape shape;
    const char* file;
    const char* warning;
};

const std::vector<NameTable>& nameTables() {
    static const std::vector<NameTable> list = {
        {nameTable("stategumsa", "bqg"), "stategumsa.dat", "검사분류 파일(stategumsa.dat)이 없습니다."},
        {nameTable("statexray", "bqx"), "statexray.dat", "방사선분류 파일(statexray.dat)이 없습니다."},
        {nameTable("statesusul", "bqs"), "statesusul.dat", "처치수술분류 파일(statesusul.dat)이 없습니다."},
        {{"stateyaka",
          " \"bqy_l_code\" char(3) NOT NULL,\n"
          " \"bqy_m_code\" char(3) NOT NULL,\n"
          " \"bqy_s_code\" char(3) NOT NULL,\n"
          " \"bqy_l_name\" char(120) NOT NULL,\n"
          " \"bqy_m_name\" char(120) NULL,\n"
          " \"bqy_s_name\" char(120) NULL,\n"
          " \"bqy_l_ename\" char(120) NULL,\n"
          " \"bqy_m_ename\" char(120) NULL,\n"
          " \"bqy_s_ename\" char(120) NULL,\n"
          " PRIMARY KEY (\"bqy_l_code\", \"bqy_m_code\", \"bqy_s_code\")"},
         "stateyaka.dat",
         "약품분류 파일(stateyaka.dat)이 없습니다."},
    };
    return list;
}

const Shape& sugakindShape() {
    static const Shape t{"sugakind",
                         " \"bsk_seq\" smallint NOT NULL DEFAULT autoincrement,\n"
                         " \"bsk_code\" varchar(10) NOT NULL,\n"
                         " \"bsk_name\" varchar(50) NULL,\n"
                         " \"bsk_scode1\" varchar(5) NULL,\n"
                         " \"bsk_scode2\" varchar(5) NULL,\n"
                         " \"bsk_gubun\" varchar(1) NULL,\n"
                         " PRIMARY KEY (\"bsk_seq\")"};
    return t;
}

}  // namespace

void Load_SugaJong(form::TForm1& f) {
    f.Add_Field3(QStringLiteral("ysuga"), QStringLiteral("bys_state"), QStringLiteral("varchar"), QStringLiteral("3"), {});
    f.Add_Field3(QStringLiteral("ysuga2"), QStringLiteral("bys_state"), QStringLiteral("varchar"), QStringLiteral("3"), {});
    for (const NameTable& t : nameTables())
        reloadTable(f, f.qry_Field, t.shape, QString::fromLatin1(t.file), QString::fromUtf8(t.warning));
    Update_SugaState(f);
}

void Load_Sugakind(form::TForm1& f) {
    reloadTable(f, f.qry_Field, sugakindShape(), QStringLiteral("sugakind.dat"),
                QStringLiteral("수가분류 파일(sugakind.dat)이 없습니다."));
    // Without a sugakind table (its file never loaded) the first update ends the run.
    form::exec(f.qry_Field, QStringLiteral("UPDATE selfcd, sugakind SET bsc_state=bsk_code WHERE bsc_edi BETWEEN bsk_scode1 AND bsk_scode2"));
    form::exec(f.qry_Field, QStringLiteral("UPDATE ysuga,  sugakind SET bys_state=bsk_code WHERE bys_code BETWEEN bsk_scode1 AND bsk_scode2"));
    form::exec(f.qry_Field, QStringLiteral("UPDATE ysuga2, sugakind SET bys_state=bsk_code WHERE bys_code BETWEEN bsk_scode1 AND bsk_scode2"));
}

}  // namespace refcodes
