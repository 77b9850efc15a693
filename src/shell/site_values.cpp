// The values start-up reads once: the edition and the site values of the database.
#include "form/form1.h"

#include "platform/ini_file.h"

QString form::TForm1::ReadBrandPg() {
    return platform::IniFile(QStringLiteral("BRAND.INI"))
        .readString(QStringLiteral("Brand"), QStringLiteral("Pg"), QString())
        .toUpper();
}

void form::TForm1::ReadSiteValues() {
    // The newest hosinfo row gives the site values; an empty table gives empty ones.
    qry_tmp.close();
    qry_tmp.clear();
    qry_tmp.add("select bhi_hosnum, bhi_hos34, bhi_mngrno, bhi_hos41, bhi_hos42, bhi_hos52");
    qry_tmp.add("  from hosinfo");
    qry_tmp.add(" order by bhi_stdate desc");
    qry_tmp.open();
    const bool any = !qry_tmp.eof();
    HosNum = any ? qry_tmp.str("bhi_hosnum") : QString();
    HosJong = any ? qry_tmp.str("bhi_hos34") : QString();
    MngrNo = any ? qry_tmp.str("bhi_mngrno") : QString();
    Hos42 = any ? qry_tmp.str("bhi_hos42") : QString();
    HosHanbang = any ? qry_tmp.str("bhi_hos52") : QString();
    setChecked("chkCompany", any && qry_tmp.str("bhi_hos41") == "Y");
    qry_tmp.close();

    // DbVer from the newest option row not after today; dates compare as text.
    qry_tmp.clear();
    qry_tmp.add("select xpt_papr33");
    qry_tmp.add("  from optioninfo");
    qry_tmp.add(" where xpt_date <= :today");
    qry_tmp.add(" order by xpt_date desc");
    qry_tmp.setParam("today", Today);
    qry_tmp.open();
    DbVer = qry_tmp.eof() ? QString() : qry_tmp.str("xpt_papr33");
    qry_tmp.clear();
    qry_tmp.close();
}
