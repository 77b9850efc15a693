#include "prices/review_grids.h"

#include "form/form1.h"
#include "form/task_frame.h"
#include "prices/drug_review.h"
#include "prices/material_review.h"

namespace prices {

using form::Statement;

namespace {

constexpr int64_t kRed = 0xFF0000;
constexpr int64_t kTint = 0xC5D6FC;   // $FCD6C5 in the blue-green-red order

// The proposed rows of one kind (and upper-limit mark), code first.
void fill(form::TForm1& f, const QString& gridName, const QString& gubun, const char* markCondition,
          const std::vector<const char*>& columns) {
    form::Grid& g = f.grid(gridName);
    QStringList lines{QStringLiteral("SELECT * FROM selfcd_change"), QStringLiteral(" WHERE bch_gubun = :gubun"),
                      QStringLiteral("   AND (bch_chk = '' OR bch_chk IS NULL)")};
    if (markCondition) lines << QLatin1String(markCondition);
    lines << QStringLiteral(" ORDER BY bch_code, bch_edi, bch_date");
    Statement s(f.Query1, lines.join('\n'));
    s.bind(QStringLiteral(":gubun"), gubun);
    db::Query& q = s.open();
    g.clearRows();
    for (q.first(); !q.eof(); q.next()) {
        const int row = g.addRow();
        g.addCheckBox(row, true);
        for (int col = 1; col < int(columns.size()); ++col)
            if (columns[size_t(col)]) g.setCell(col, row, q.str(QLatin1String(columns[size_t(col)])));
    }
}

void setCount(form::TForm1& f, const char* tab, const char* name, const QString& gridName) {
    f.find(QLatin1String(tab))->caption =
        QString::fromUtf8(name) + '(' + QString::number(f.grid(gridName).rowCount() - 1) + ')';
}

void showPanel(form::TForm1& f) {
    f.width = 865;
    f.height = 600;
    form::Panel& p = f.pnl(QStringLiteral("pnlDanchgNew"));
    p.visible = true;
    p.left = p.top = 0;
    p.width = f.width;
    p.height = f.height;
    f.BringToFront(p.name);
    form::Component* sb = f.find(QStringLiteral("sb"));
    sb->width = f.width;
    sb->top = f.height - sb->height;
    f.BringToFront(QStringLiteral("sb"));
    if (!f.checked(QStringLiteral("chkTool"))) f.centreRequested = true;
}

void done(form::TForm1& f, const QString& text) {
    f.ui.messageBox(platform::MsgType::Information, text, platform::Buttons::Ok);
}

}  // namespace

void Fill_YakaGrid(form::TForm1& f) {
    fill(f, QStringLiteral("asgYaka"), QStringLiteral("3"), nullptr,
         {nullptr, "bch_code", "bch_edi", "bch_name", "bch_danga", "bch_office", "bch_kind", nullptr, "bch_date",
          "bch_afdanga", "bch_afoffice", "bch_afkind"});
    setCount(f, "atsYaka", "약 가", QStringLiteral("asgYaka"));
    if (f.grid(QStringLiteral("asgYaka")).rowCount() < 2) return;
    showPanel(f);
    if (f.checked(QStringLiteral("chkTool"))) f.moveLeft = f.moveTop = 100;
}

void Fill_JaeryoGrid(form::TForm1& f) {
    const std::vector<const char*> cols{nullptr,     "bch_code",  "bch_edi", "bch_date",
                                        "bch_name",  "bch_danga", nullptr,   "bch_afdanga"};
    fill(f, QStringLiteral("asgJae"), QStringLiteral("5"),
         "   AND (bch_jaeryosanghan = '' OR bch_jaeryosanghan IS NULL)", cols);
    fill(f, QStringLiteral("asgSangJae"), QStringLiteral("5"), "   AND bch_jaeryosanghan = 'Y'", cols);
    setCount(f, "atsJaeryo", "재료대", QStringLiteral("asgJae"));
    setCount(f, "atsSangJae", "재료대 상한가 변경", QStringLiteral("asgSangJae"));
    if (f.grid(QStringLiteral("asgJae")).rowCount() < 2 && f.grid(QStringLiteral("asgSangJae")).rowCount() < 2)
        return;
    showPanel(f);
}

form::Grid::Align asgYakaGetAlignment(const form::Grid&, int row, int col) {
    if (row == 0) return form::Grid::Align::Center;
    if (col == 5 || col == 9) return form::Grid::Align::Right;
    return form::Grid::Align::Default;
}

form::Grid::CellStyle asgYakaGetCellColor(const form::Grid& g, int row, int col) {
    form::Grid::CellStyle st;
    if (row < 1) return st;
    // Only the first pair whose texts differ is marked.
    int red = -1;
    if (g.cell(4, row) != g.cell(9, row)) red = 9;
    else if (g.cell(5, row) != g.cell(10, row)) red = 10;
    else if (g.cell(6, row) != g.cell(11, row)) red = 11;
    if (col == red) st.font = kRed;
    if (col >= 8 && col <= 11) st.brush = kTint;
    return st;
}

DeclinedRows DeclinedReviewRows(const form::Grid& g, int dateColumn) {
    DeclinedRows out;
    for (int row = 1; row < g.rowCount(); ++row)
        if (g.hasCheckBox(row) && !g.ticked(row))
            out.insert(QStringList{g.cell(1, row), g.cell(2, row), g.cell(dateColumn, row)});
    return out;
}

void btnYakaChgClick(form::TForm1& f) {
    Apply_YakaChg(f);
    done(f, QStringLiteral("약가변환을 완료했습니다."));
}

void btnJaeryoClick(form::TForm1& f) {
    Apply_JaeryoChg(f, QStringLiteral("asgJae"));
    done(f, QStringLiteral("재료대 상한가변환을 완료했습니다."));
}

void SpeedButton2Click(form::TForm1& f) {
    Apply_JaeryoSangChg(f);
    done(f, QStringLiteral("재료대 상한가변환을 완료했습니다."));
}

}  // namespace prices
