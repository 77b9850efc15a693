#include "refcodes/deleted_materials.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "platform/drive.h"
#include "refcodes/steps.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace refcodes {

namespace {

const QString kFile = QStringLiteral("deljaeryo2011.dat");

// A list file is short; a far longer one is not the release's list.
constexpr qint64 kMaxFileBytes = 1 << 20;

QString unquoted(QString s) {
    s = s.trimmed();
    if (s.size() >= 2 && s.startsWith('"') && s.endsWith('"')) s = s.mid(1, s.size() - 2);
    return s;
}

DelJaeryoList refused(const QString& reason) {
    DelJaeryoList out;
    out.status = DelJaeryoList::Status::Refused;
    out.reason = reason;
    return out;
}

}  // namespace

DelJaeryoList readDelJaeryoList(const QString& path, const DelJaeryoCounts& counts) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        DelJaeryoList out;
        out.status = DelJaeryoList::Status::Missing;
        return out;
    }
    if (file.size() > kMaxFileBytes) return refused(QStringLiteral("파일이 너무 큽니다."));
    static const QRegularExpression code(QStringLiteral("^[A-Z][0-9]{7}$"));
    DelJaeryoList out;
    int lineNo = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        ++lineNo;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(',');
        const QString c = unquoted(fields.value(0));
        const QString dae = unquoted(fields.value(1));
        if (fields.size() > 2 || !code.match(c).hasMatch() || (!dae.isEmpty() && !code.match(dae).hasMatch()))
            return refused(QStringLiteral("%1번째 줄").arg(lineNo));
        out.entries.append({c, dae});
    }
    QSet<QString> codes, replacements;
    int replaced = 0;
    for (const DelJaeryoEntry& e : out.entries) {
        if (codes.contains(e.code)) continue;
        codes.insert(e.code);
        if (!e.daeCode.isEmpty()) {
            ++replaced;
            replacements.insert(e.daeCode);
        }
    }
    for (const QString& r : replacements)
        if (codes.contains(r)) return refused(QStringLiteral("대체코드 ") + r + QStringLiteral("가 삭제코드입니다."));
    if (out.entries.size() != counts.entries || codes.size() != counts.codes || replaced != counts.replaced)
        return refused(QStringLiteral("항목 %1개, 코드 %2개, 대체코드가 있는 코드 %3개 (%4, %5, %6개여야 합니다)")
                           .arg(out.entries.size())
                           .arg(codes.size())
                           .arg(replaced)
                           .arg(counts.entries)
                           .arg(counts.codes)
                           .arg(counts.replaced));
    return out;
}

void Add_DelJaeryo(form::TForm1& f, const QString& code, const QString& daeCode) {
    {
        form::Statement s(f.adoQry, {QStringLiteral("SELECT * FROM deljaeryo"), QStringLiteral(" WHERE del_code=:code")});
        s.bind(QStringLiteral("code"), code);
        if (!s.open().eof()) return;
    }
    tryRun(f.adoQry, {QStringLiteral("INSERT INTO deljaeryo(del_code,del_daecode)"), QStringLiteral(" VALUES (:code, :dae)")},
           {{"code", code}, {"dae", daeCode}});
}

void Make_DelJaeryoFrom(form::TForm1& f, const QString& fileName, const DelJaeryoCounts& counts) {
    const QString create = QStringLiteral(
        "CREATE TABLE DBA.deljaeryo (del_code varchar(8) NOT NULL, del_daecode varchar(8) NOT NULL, "
        "PRIMARY KEY (del_code))");
    const DelJaeryoList list = readDelJaeryoList(platform::mapPath(form::dataFolder() + fileName), counts);
    if (list.status != DelJaeryoList::Status::Ok) {
        const QString text = list.status == DelJaeryoList::Status::Missing
                                 ? QStringLiteral("삭제 재료대 파일(") + fileName + QStringLiteral(")이 없습니다.")
                                 : QStringLiteral("삭제 재료대 파일(") + fileName +
                                       QStringLiteral(")이 올바르지 않아 기존 목록을 그대로 둡니다.\r") + list.reason;
        // The caller joins the table: it must exist, with the rows it had.
        form::guarded(f.adoQry, create);
        f.WarnUndone(text, fileName);
        return;
    }
    form::guarded(f.adoQry, QStringLiteral("DROP TABLE deljaeryo"));
    form::guarded(f.adoQry, create);
    for (const DelJaeryoEntry& e : list.entries) Add_DelJaeryo(f, e.code, e.daeCode);
}

void Make_DelJaeryo(form::TForm1& f) { Make_DelJaeryoFrom(f, kFile, {}); }

}  // namespace refcodes
