/*
 * Builds a fixed-size dialog from a TFHtml model and writes the user's choices straight back into
 * it: the combo's index goes to itemIndex and the check box to chkDongei. Yes calls Button1Click,
 * while No calls Button2Click and then rejects the dialog. However the dialog finishes, CloseBox
 * runs unless the model's Closed is already set. showConsentWindow runs it modally.
 */
#include "gui/consent_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

ConsentWindow::ConsentWindow(shell::TFHtml& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setWindowTitle(model.caption);
    setFixedSize(model.width, model.height);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* hos = new QGroupBox(QStringLiteral(" 병원정보 확인 "), this);
    auto* hosRow = new QHBoxLayout(hos);
    hosRow->addWidget(new QLabel(QStringLiteral("요양기관"), hos));
    auto* combo = new QComboBox(hos);
    combo->setObjectName("ccbHosInfo");
    // Each entry shows at most its first six fields joined by two spaces; a shorter entry shows
    // all it has, e.g. ["A","B"] gives "A  B".
    for (const QStringList& item : model.ccbHosInfo) combo->addItem(item.mid(0, 6).join("  "));
    // The index is set before the connect below, so this starting choice is not written back into
    // itemIndex.
    combo->setCurrentIndex(model.itemIndex);
    connect(combo, &QComboBox::currentIndexChanged, this, [this](int i) { model_.itemIndex = i; });
    hosRow->addWidget(combo, 1);
    layout->addWidget(hos);

    auto* intro = new QGroupBox(QStringLiteral(" 전자처방전 소개 및 이용약관 "), this);
    auto* introCol = new QVBoxLayout(intro);
    for (const char* line :
         {"전자처방전은 병원에서 발행되는 처방전을 전자서명을 적용하여 암호화된 전자문서로 약국에",
          "전송할 수 있는 서비스입니다. 이로인해,발행된 종이처방전 분실에 대한 염려가 없어지며,안",
          "전하게 암호화되어 약국에 전달됩니다."})
        introCol->addWidget(new QLabel(QString::fromUtf8(line), intro));
    auto* terms = new QPlainTextEdit(intro);
    terms->setReadOnly(true);
    terms->setPlainText(QStringLiteral("제 1 장 총칙"));
    introCol->addWidget(terms, 1);
    auto* agree = new QCheckBox(QStringLiteral("이용약관 동의"), intro);
    agree->setObjectName("chkDongei");
    connect(agree, &QCheckBox::toggled, this, [this](bool on) { model_.chkDongei = on; });
    introCol->addWidget(agree);
    layout->addWidget(intro, 1);

    auto* askRow = new QHBoxLayout;
    askRow->addWidget(new QLabel(QStringLiteral("전자처방전 서비스를 사용하시겠습니까?"), this), 1);
    auto* yes = new QPushButton(QStringLiteral("Yes"), this);
    yes->setObjectName("Button1");
    auto* no = new QPushButton(QStringLiteral("No"), this);
    no->setObjectName("Button2");
    askRow->addWidget(yes);
    askRow->addWidget(no);
    layout->addLayout(askRow);

    // Only Button1Click runs here; this handler does not close the dialog itself.
    connect(yes, &QPushButton::clicked, this, [this] { model_.Button1Click(); });
    connect(no, &QPushButton::clicked, this, [this] {
        model_.Button2Click();
        reject();
    });
    // Runs on reject, on the title-bar close and on any other finish, so the model is told of a
    // close it did not make itself.
    connect(this, &QDialog::finished, this, [this](int) {
        if (!model_.Closed) model_.CloseBox();
    });
}

void showConsentWindow(shell::TFHtml& model) {
    // The dialog has no parent, and exec() blocks until it finishes.
    ConsentWindow w(model);
    w.exec();
}

}  // namespace gui
