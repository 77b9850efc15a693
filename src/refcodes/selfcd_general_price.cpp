#include "refcodes/selfcd_general_price.h"

#include "form/common_routines.h"
#include "form/form1.h"
#include "form/task_frame.h"

namespace refcodes {

namespace {

const QString kDate = QStringLiteral("20091215");
const QString kKind = QStringLiteral("DC");

// Its row with an end stamp that holds a date: a run that ended early, its row left open,
// runs again.
bool alreadyRun(form::TForm1& f) {
    form::Statement s(f.qry_Field, QStringLiteral("SELECT one_acteddate FROM utilmngr WHERE one_verdate = :verdate"
                                                    " AND one_vergubun = :kind"));
    s.bind(QStringLiteral("verdate"), kDate).bind(QStringLiteral("kind"), kKind);
    for (db::Query& q = s.open(); !q.eof(); q.next())
        if (form::EndStampHoldsDate(q.str(QStringLiteral("one_acteddate")))) return true;
    return false;
}

void setGeneralPrice(form::TForm1& f, const QString& factor, const QString& kinds) {
    // The product is cut to whole won by the server's conversion; stored as it stands, a
    // fractional product (110 % of 1005) would be refused by the integer column.
    form::Statement(f.qry_Field, {QStringLiteral("UPDATE selfcd_danga, selfcd"),
                                    QStringLiteral("   SET bcd_idanga = CAST(:factor * bcd_danga AS INTEGER)"),
                                    QStringLiteral(" WHERE bcd_code = bsc_code"),
                                    QStringLiteral("   AND bcd_edi = bsc_edi"),
                                    QStringLiteral("   AND bcd_idanga = 0"),
                                    QStringLiteral("   AND bcd_danga > 0"),
                                    QStringLiteral("   AND bsc_gubun2 IN (") + kinds + ')'})
        .bind(QStringLiteral("factor"), factor)
        .exec();
}

}  // namespace

QString PercentFactor(const QString& percent) {
    if (percent.isEmpty()) return QStringLiteral("1");
    const qint64 n = form::StrToInt(percent);
    const qint64 a = n < 0 ? -n : n;
    QString text = QString::number(a / 100);
    if (a % 100) {
        QString cents = QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
        if (cents.endsWith('0')) cents.chop(1);
        text += '.' + cents;
    }
    return n < 0 ? '-' + text : text;
}

void Update_SelfBidanga(form::TForm1& f) {
    if (alreadyRun(f)) return;

    QString drug, fee;
    {
        form::Statement s(f.qry_Field, QStringLiteral("SELECT * FROM optioninfo"));
        db::Query& q = s.open();
        if (!q.eof()) {
            drug = q.str(QStringLiteral("xpt_base21"));
            fee = q.str(QStringLiteral("xpt_base20"));
        }
    }
    // Checked before the run-log row: a bad percentage must not leave a row that stops every
    // later run while nothing was done.
    const QString drugFactor = PercentFactor(drug);
    const QString feeFactor = PercentFactor(fee);

    const QString memo = QStringLiteral("비급여단가 업데이트");
    f.Write_UtilMngr(kDate, kKind, QStringLiteral("S"), {}, {}, {}, {}, memo);
    setGeneralPrice(f, drugFactor, QStringLiteral("'5','3','4'"));
    setGeneralPrice(f, feeFactor, QStringLiteral("'1'"));
    f.Write_UtilMngr(kDate, kKind, QStringLiteral("E"), {}, {}, {}, {}, memo);
}

}  // namespace refcodes
