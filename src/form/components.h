// The main window's components as plain data: what the window shows, without any widget.
// The Qt window draws them; the headless script and the tests drive them by name.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace form {

// One field of a comma-separated line: quoted where a comma, quote, line break or edge blank
// would change what a reader takes from it.
QString csvField(const QString& field);
// The fields as one comma-separated line, without its line end.
QString csvLine(const QStringList& fields);

struct Component {
    enum class Kind { CheckBox, Label, Gauge, Edit, Button, Panel, StatusBar, PageControl, TabSheet, Grid, Other };
    Component(Kind k, QString n, QString c = {}) : kind(k), name(std::move(n)), caption(std::move(c)) {}
    virtual ~Component() = default;
    Kind kind;
    QString name;
    QString caption;      // check box, button, panel title, label text
    QString parent;       // the panel it lies on; empty for the window itself
    bool visible = true;
    bool enabled = true;
    int left = 0, top = 0, width = 0, height = 0;
};

struct CheckBox : Component {
    CheckBox(QString n, QString c = {}) : Component(Kind::CheckBox, std::move(n), std::move(c)) {}
    bool checked = false;
};

struct Label : Component {
    Label(QString n, QString c = {}) : Component(Kind::Label, std::move(n), std::move(c)) {}
};

// A progress gauge: progress never passes its maximum.
struct Gauge : Component {
    Gauge(QString n) : Component(Kind::Gauge, std::move(n)) {}
    int maxValue = 100;
    int progress = 0;
    void setMax(int m) { maxValue = m < 0 ? 0 : m; if (progress > maxValue) progress = maxValue; }
    void setProgress(int p) { progress = p < 0 ? 0 : (p > maxValue ? maxValue : p); }
    void addProgress(int n = 1) { setProgress(progress + n); }
};

struct Edit : Component {
    Edit(QString n, QString t = {}) : Component(Kind::Edit, std::move(n)), text(std::move(t)) {}
    QString text;
};

struct Button : Component {
    Button(QString n, QString c = {}) : Component(Kind::Button, std::move(n), std::move(c)) {}
    std::function<void()> onClick;
};

// The status bar along the bottom of the window: the texts of its two panels, first panel
// first. A task sets a panel's text; it stays until something else changes it.
struct StatusBar : Component {
    StatusBar(QString n) : Component(Kind::StatusBar, std::move(n)) {}
    QString panels[2];
    static constexpr int kWidths[2] = {200, 50};   // pixels
};

struct Panel : Component {
    Panel(QString n, QString c = {}) : Component(Kind::Panel, std::move(n), std::move(c)) {}
};

// A page control: its tab sheets (components of kind TabSheet whose parent it is) in tab
// order, and the one in front.
struct PageControl : Component {
    PageControl(QString n) : Component(Kind::PageControl, std::move(n)) {}
    QStringList tabs;      // tab sheet names, first tab first
    int activeTab = 0;
};

// One tab of a page control: its caption is the tab's text; components lie on it by parent.
struct TabSheet : Component {
    TabSheet(QString n, QString c = {}) : Component(Kind::TabSheet, std::move(n), std::move(c)) {}
};

// A string grid: Cells[col, row] with row 0 the header row. A row may carry a tick box in
// column 0. Every change through the members below bumps `revision`, so a drawing can tell
// when to draw the cells again.
struct Grid : Component {
    enum class Align { Default, Left, Center, Right };
    // How one cell is drawn; a colour is 0xRRGGBB, or -1 for the grid's own.
    struct CellStyle {
        int64_t font = -1;
        int64_t brush = -1;
    };
    struct Column {
        QString header;
        int width = 65;
    };

    Grid(QString n) : Component(Kind::Grid, std::move(n)) {}

    std::vector<Column> columns;
    int fixedCols = 1;          // column 0 is fixed: grey, carries the tick boxes
    int defaultRowHeight = 16;
    QString fontName;
    int fontPixels = 12;
    bool editable = true;
    // The grid's events: the alignment and the colours of a cell as it is drawn. Unset: the
    // grid's defaults.
    std::function<Align(const Grid&, int row, int col)> getAlignment;
    std::function<CellStyle(const Grid&, int row, int col)> getCellColor;
    uint64_t revision = 0;

    // Rows including the header row.
    int rowCount() const { return int(rows_.size()) + 1; }
    int colCount() const { return int(columns.size()); }
    // Row 0 gives the header; a cell outside the grid reads as the empty text.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    // Appends an empty data row and answers its number.
    int addRow();
    // Removes every data row, leaving the header row.
    void clearRows();
    bool hasCheckBox(int row) const;
    void addCheckBox(int row, bool ticked);
    bool ticked(int row) const;          // false for a row without a tick box
    void setTicked(int row, bool on);    // ignored for a row without a tick box

    // The whole grid, header row included, as comma-separated text: CR LF line ends, a cell
    // with a comma, a quote, a line break or blanks at its ends in double quotes (quotes
    // doubled).
    QString toCsv() const;
    // Writes toCsv() in CP949, as the site's other text files, to a file, replacing an earlier
    // one; the file is readable by its owner only. Throws RunError naming the file when it
    // cannot be written.
    void saveToCsv(const QString& path) const;

private:
    struct Row {
        QStringList cells;
        bool hasBox = false, ticked = false;
    };
    std::vector<Row> rows_;   // data rows: rows_[0] is grid row 1
};

inline QString Grid::cell(int col, int row) const {
    if (row == 0) return col >= 0 && col < colCount() ? columns[size_t(col)].header : QString();
    if (row < 1 || row >= rowCount()) return {};
    return rows_[size_t(row - 1)].cells.value(col);
}

inline void Grid::setCell(int col, int row, const QString& text) {
    if (col < 0 || col >= colCount() || row < 0 || row >= rowCount()) return;
    ++revision;
    if (row == 0) {
        columns[size_t(col)].header = text;
        return;
    }
    QStringList& cells = rows_[size_t(row - 1)].cells;
    while (cells.size() <= col) cells.append(QString());
    cells[col] = text;
}

inline int Grid::addRow() {
    ++revision;
    rows_.push_back(Row{QStringList(colCount(), QString())});
    return rowCount() - 1;
}

inline void Grid::clearRows() {
    ++revision;
    rows_.clear();
}

inline bool Grid::hasCheckBox(int row) const {
    return row >= 1 && row < rowCount() && rows_[size_t(row - 1)].hasBox;
}

inline void Grid::addCheckBox(int row, bool on) {
    if (row < 1 || row >= rowCount()) return;
    ++revision;
    rows_[size_t(row - 1)].hasBox = true;
    rows_[size_t(row - 1)].ticked = on;
}

inline bool Grid::ticked(int row) const { return hasCheckBox(row) && rows_[size_t(row - 1)].ticked; }

inline void Grid::setTicked(int row, bool on) {
    if (!hasCheckBox(row)) return;
    ++revision;
    rows_[size_t(row - 1)].ticked = on;
}

}  // namespace form
