#include "prices/price_reports.h"

#include "form/common_routines.h"
#include "form/form1.h"
#include "form/task_frame.h"
#include "platform/drive.h"
#include "prices/report_file.h"

#include <QFileInfo>

namespace prices {

using form::Statement;

namespace {

const QString kStars = QStringLiteral(" ") + QString(58, '*') + QStringLiteral(" ");
const QString kHeading = QStringLiteral("  자체코드         코드명칭 ");
const QString kRule = QStringLiteral(" ") + QString(58, '=');

struct CodeLine {
    QString code, name;
};

QList<CodeLine> ownCodes(form::TForm1& f, const QString& flag) {
    QList<CodeLine> out;
    Statement s(f.adoQry, {QStringLiteral("SELECT DISTINCT bsc_code, bsc_name FROM selfcd"),
                           QStringLiteral(" WHERE %1 = 'Y'").arg(flag), QStringLiteral(" ORDER BY bsc_code, bsc_name")});
    db::Query& q = s.open();
    for (q.first(); !q.eof(); q.next()) out << CodeLine{q.str(QStringLiteral("bsc_code")), q.str(QStringLiteral("bsc_name"))};
    return out;
}

bool exists(const QString& windowsPath) { return QFileInfo(platform::mapPath(windowsPath)).isFile(); }

}  // namespace

QString ReportLine(const QString& code, const QString& name) {
    return QStringLiteral(" ") + form::Pad_Str(code, QStringLiteral("R"), QStringLiteral(" "), 15) + name;
}

QString GeneralPriceReportPath(const QString& brandPg) {
    if (brandPg == QLatin1String("KESTO")) return QStringLiteral("c:\\nolvar\\ilbancd.txt");
    if (brandPg == QLatin1String("VALM")) return QStringLiteral("c:\\quelor\\ilbancd.txt");
    if (brandPg == QLatin1String("MEV")) return QStringLiteral("c:\\dremu\\ilbancd.txt");
    return QStringLiteral("c:\\tavix\\ilbancd.txt");
}

void btn_DoubleClick(form::TForm1& f) {
    const QString path = QStringLiteral("c:\\tavix\\Doublecd.txt");
    ReportFile file(path);
    const QList<CodeLine> codes = ownCodes(f, QStringLiteral("bsc_chkdouble"));
    if (codes.isEmpty()) {
        file.close();
        return;
    }
    for (const QString& l : {kStars, QStringLiteral("    우리 병원 저함량 배수 처방 점검 대상 목록표 "), kStars, kHeading, kRule})
        file.line(l);
    for (const CodeLine& c : codes) file.line(ReportLine(c.code, c.name));
    file.close();
    f.ui.messageBox(platform::MsgType::Information,
                    QStringLiteral(" 파일경로 : c:\\tavix\\Doublecd.txt \r\n"
                                   " 파일에 있는 코드들은 병원에서 사용하는 저함량 배수처방 코드입니다.\r\n"),
                    platform::Buttons::Ok);
    if (exists(path)) f.ui.openDocument(path);
}

void btn_ilbanClick(form::TForm1& f) {
    const QString path = GeneralPriceReportPath(f.BrandPg);
    ReportFile file(path);
    const QList<CodeLine> codes = ownCodes(f, QStringLiteral("bsc_chk_ilban"));
    if (codes.isEmpty()) {
        file.close();
        f.ui.messageBox(platform::MsgType::Information, QStringLiteral(" 직접입력하신 일반단가가 존재하지 않습니다. "),
                        platform::Buttons::Ok);
        return;
    }
    file.line(kHeading);
    file.line(kRule);
    for (const CodeLine& c : codes) file.line(ReportLine(c.code, c.name));
    file.close();
    f.ui.messageBox(platform::MsgType::Information,
                    QStringLiteral(" 파일경로 : ") + path +
                        QStringLiteral(" \r\n 파일에 있는 코드들은 병원에서 직접입력하신 일반단가를 가지고 있습니다.\r\n"
                                       " 단가변경으로 일반단가가 변경되었으니 \r\n"
                                       " 반드시 다음 자체코드를 확인해 주십시오."),
                    platform::Buttons::Ok);
    if (exists(path)) f.ui.openDocument(path);
}

}  // namespace prices
