// The main window drawn from TForm1's components: one widget per component, placed where the
// model says, refreshed from the model while the window lives.
#pragma once

#include "gui/qt_ui.h"
#include "form/form1.h"

#include <QHash>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

class QTableWidget;

namespace gui {

// A caption wider than its widget is drawn in a smaller face, down to this many pixels, rather
// than cut; `chrome` is what the widget draws besides its text (a tick box, a button's margins).
inline constexpr int kSmallestCaptionPixels = 9;
int captionChrome(const QWidget* w);
void fitCaption(QWidget* w, const QString& text, int chrome);

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(form::TForm1& form, QtUi& ui);

    // Brings every widget in line with the model (captions, states, gauges, places, size).
    void refresh();
    // The widget drawn for a component; nullptr when it has none.
    QWidget* widgetFor(const QString& componentName) const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    QWidget* parentFor(const form::Component& c);
    // A grid: a table with the model's columns and font, whose ticks and edits go to the model.
    QWidget* buildGrid(const form::Grid& g, QWidget* parent);
    // Draws the model's cells again when they changed since last drawn.
    void drawGrid(QTableWidget* t, const form::Grid& g);
    // The alignment and colours of one row's cells, from the grid's events.
    void styleGridRow(QTableWidget* t, const form::Grid& g, int row);
    // After a handler of the user's returns: a close asked for during it takes effect now.
    void afterHandler();
    void guarded(const std::function<void()>& handler);

    form::TForm1& form_;
    QtUi& ui_;
    QHash<QString, QWidget*> widgets_;   // keyed by lower-cased component name
    QHash<QString, uint64_t> gridRevision_;   // the model revision each grid last drew
    QStringList stackedOrder_;                 // the model's front-to-back order last applied
    QTimer refreshTimer_;
    bool activated_ = false;
    bool closing_ = false;
};

}  // namespace gui
