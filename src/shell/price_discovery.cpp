#include "shell/price_discovery.h"

#include "form/form1.h"
#include "platform/drive.h"

#include <QDir>
#include <algorithm>

namespace shell {

namespace {

const QString kDataDir = QStringLiteral("c:\\tavix\\db\\data\\");
const QString kNoFile = QStringLiteral("해당파일 없음");


// Whether a run that ended names `date` in `column` (one of the three price-date columns), on
// any of its rows. A run left open, ended by an error or with a list left undone, does not
// count: its lists are ticked again.
bool runLogNames(form::TForm1& f, const char* column, const QString& date) {
    return form::RunEndedWith(f, QLatin1String(column), date);
}

// One character of the command-line preset: "1" ticks, "0" unticks, anything else keeps.
void presetBoxes(form::TForm1& f, QChar c, std::initializer_list<const char*> boxes) {
    if (c != '0' && c != '1') return;
    for (const char* b : boxes) f.setChecked(QLatin1String(b), c == '1');
}

}  // namespace

const std::vector<PriceList>& priceLists() {
    static const std::vector<PriceList> lists = {
        {"yyaka20", 7, "edt_yyaka", "chkYYak", "ChkYak"},
        {"yyakabi20", 9, "edt_yyaka_bi", "chkYYak_bi", nullptr},
        {"tmp_yyaka20", 11, "edt_yyaka_tmp", "chkYYak", "ChkYak"},
        {"ynsuga20", 8, "edt_ynsuga", "ChkYSuga", "ChkSuga"},
        {"ybsuga20", 8, "edt_ybsuga", "ChkYSuga", "ChkSuga"},
        {"yhsuga20", 8, "edt_yhsuga", "ChkYSuga", "ChkSuga"},
        {"tmp_ynsuga20", 12, "edt_ynsuga_tmp", "ChkYSuga", "ChkSuga"},
        {"tmp_ybsuga20", 12, "edt_ybsuga_tmp", "ChkYSuga", "ChkSuga"},
        {"tmp_yhsuga20", 12, "edt_yhsuga_tmp", "ChkYSuga", "ChkSuga"},
        {"yijaerye20", 10, "edt_Jaeryo", "ChkYJaeryo", "ChkJaeryo"},
        {"dur20", 5, "edt_dur", "ChkDur", nullptr},
        {"yakdouble20", 11, "edt_Double", "chkDouble", nullptr},
    };
    return lists;
}

namespace {

QString withBackslash(const QString& dir) { return dir.endsWith('\\') ? dir : dir + '\\'; }

QStringList namesIn(const QString& base, const QString& mask) {
    return QDir(platform::mapPath(base)).entryList(QStringList{mask}, QDir::Files | QDir::Hidden | QDir::System);
}

// The names of `names` (in the folder `base`) whose first letters are the prefix's.
void pickDataFiles(const QString& base, const QStringList& names, const QString& prefix,
                   const QString& prefixLen, QStringList& lbFile) {
    const int letters = prefixLen.trimmed().toInt();
    const QString want = prefix.left(letters).toUpper();
    for (const QString& name : names) {
        if (name.startsWith('.') || name.contains('\'')) continue;
        if (name.left(letters).toUpper() != want) continue;
        lbFile << base + name;
    }
    std::stable_sort(lbFile.begin(), lbFile.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

}  // namespace

void Find_DataFile(const QString& dir, const QString& mask, const QString& prefix,
                   const QString& prefixLen, QStringList& lbFile) {
    const QString base = withBackslash(dir);
    pickDataFiles(base, namesIn(base, mask), prefix, prefixLen, lbFile);
}

QString PriceFileDate(const QString& editText, const QStringList& words) {
    QString date = editText.toUpper();
    date.remove(QStringLiteral("C:\\TAVIX\\DB\\DATA\\"));
    date.remove(QStringLiteral(".DAT"));
    for (const QString& w : words) date.remove(w.toUpper());
    return date;
}

void Find_PriceFiles(form::TForm1& f) {
    const auto& lists = priceLists();
    // Every list is looked for in the same folder: read it once.
    const QString base = withBackslash(kDataDir);
    const QStringList names = namesIn(base, QStringLiteral("*.dat"));
    for (size_t i = 0; i < lists.size(); ++i) {
        const PriceList& l = lists[i];
        if (QLatin1String(l.prefix) == QLatin1String("yijaerye20")) {
            // The three institutions' fee edits lie on top of each other.
            const bool clinic = f.HosJong == QLatin1String("1");
            f.BringToFront(clinic ? QStringLiteral("edt_ynsuga") : QStringLiteral("edt_ybsuga"));
            f.BringToFront(clinic ? QStringLiteral("edt_ynsuga_tmp") : QStringLiteral("edt_ybsuga_tmp"));
            f.BringToFront(QStringLiteral("sb"));
        }
        QStringList lbFile;
        pickDataFiles(base, names, QLatin1String(l.prefix), QString::number(l.letters), lbFile);
        form::Edit& edit = f.edit(QLatin1String(l.edit));
        if (lbFile.isEmpty()) {
            edit.text = kNoFile;
            if (l.loadBox) f.setChecked(QLatin1String(l.loadBox), false);
            if (l.convBox) f.setChecked(QLatin1String(l.convBox), false);
        } else {
            edit.text = lbFile.last();   // sorted ignoring case: the greatest name, the newest release
        }
    }
}

bool IsPricePresets(const QString& arg) {
    // Blanks only, however many, are no presets: the boxes then come from the run log.
    if (arg.trimmed().isEmpty()) return true;
    // Blanks at the end leave boxes as they are, as a list after the last character does: they
    // do not count ("11111 ", as a quoted argument often ends).
    qsizetype end = arg.size();
    while (end > 0 && arg[end - 1].isSpace()) --end;
    return !arg.startsWith('-') && arg.left(end).toUcs4().size() <= 5;
}

void Preset_PriceBoxes(form::TForm1& f) {
    const QString arg = f.Args.value(0);
    if (!arg.trimmed().isEmpty()) {
        // The characters as given, blanks included; a character of two UTF-16 units is one.
        const QList<uint> c = arg.toUcs4();
        const auto at = [&c](int i) { return i < c.size() && c[i] < 0x10000 ? QChar(char16_t(c[i])) : QChar(); };
        presetBoxes(f, at(0), {"ChkYSuga", "ChkSuga"});
        presetBoxes(f, at(1), {"chkYYak", "ChkYak"});
        presetBoxes(f, at(2), {"ChkYJaeryo"});
        presetBoxes(f, at(3), {"chkDouble"});
        presetBoxes(f, at(4), {"ChkDur"});
        return;
    }
    struct RunLogPreset {
        const char* edit;
        QStringList words;
        const char* column;
        const char* load;
        const char* conv;
    };
    static const RunLogPreset presets[] = {
        {"edt_ybsuga_tmp", {"TMP_YNSUGA", "TMP_YBSUGA"}, "one_actsuga", "ChkYSuga", "ChkSuga"},
        {"edt_yyaka_tmp", {"TMP_YYAKA"}, "one_actyaka", "chkYYak", "ChkYak"},
        {"edt_Jaeryo", {"YIJAERYE"}, "one_actjaeryo", "ChkYJaeryo", "ChkJaeryo"},
    };
    for (const RunLogPreset& p : presets) {
        // An edit showing "해당파일 없음" gives that text as its date: no row names it, so the
        // list ends ticked and the conversion reports the missing file. The select runs
        // whatever the folder holds, so a site without utilmngr ends start-up here.
        const QString date = PriceFileDate(f.edit(QLatin1String(p.edit)).text, p.words);
        const bool tick = !date.isEmpty() && !runLogNames(f, p.column, date);
        f.setChecked(QLatin1String(p.load), tick);
        f.setChecked(QLatin1String(p.conv), tick);
    }
    f.setChecked(QStringLiteral("ChkDur"), true);
    f.setChecked(QStringLiteral("chkDouble"), true);
}

void Set_RolePriceChoice(form::TForm1& f) {
    if (!f.checked(QStringLiteral("chk_Danchg")) && !f.checked(QStringLiteral("ChkOne"))) return;
    QString caption = QStringLiteral("[신버전 단가변환] ");
    if (f.checked(QStringLiteral("ChkYak"))) caption += QStringLiteral("약가 ");
    if (f.checked(QStringLiteral("ChkSuga"))) caption += QStringLiteral("수가 ");
    if (f.checked(QStringLiteral("ChkJaeryo"))) caption += QStringLiteral("재료대 ");
    f.caption = caption;
    static const std::pair<const char*, bool> forced[] = {
        {"chkOneDanga", false}, {"ChkYSuga", true},  {"chkTot_Suga", false},
        {"chkYYak", false},     {"chkTot_Yaka", false}, {"ChkYJaeryo", false},
        {"chkDouble", false},   {"ChkYak", false},   {"ChkJaeryo", false},
    };
    for (const auto& [box, on] : forced) f.setChecked(QLatin1String(box), on);
    f.btn(QStringLiteral("btnDanchg")).visible = true;
}

void PriceListSteps(form::TForm1& f) {
    Find_PriceFiles(f);
    Preset_PriceBoxes(f);
    Set_RolePriceChoice(f);
}

}  // namespace shell
