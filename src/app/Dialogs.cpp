#include "app/Dialogs.h"

#include "app/BackupsDialog.h"
#include "common/Messages.h"
#include "platform/Help.h"

#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace puente {

QString ErrorDisplayText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

namespace {

// A message box that shows itself centred on the screen (the screen of its
// parent window, if it has one), never on the window: Qt centres a dialog
// on its parent, and on the screen only a little above and left of centre.
class ScreenCentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // sets the box's final size
        const QScreen* screen = parentWidget() ? parentWidget()->window()->screen() : this->screen();
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
};

std::unique_ptr<QMessageBox> MakeBox(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    auto box =
        std::make_unique<ScreenCentredBox>(icon, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    // "OK" is the system's own word on its boxes, in any language Qt speaks.
    box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

// The longest lines measured for a text view's width: enough for any log.
constexpr int kMeasuredLines = 4000;
// A text view shows at most this many lines, and lines of at most this many
// average characters, before it scrolls (less on a small screen).
constexpr int kViewLines = 30;
constexpr int kViewColumns = 110;

// A read-only text whose preferred size is that of its text, as far as the
// bounds above allow.
class TextPane : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        const QStringList lines = toPlainText().split(u'\n');
        const qsizetype measured = std::min<qsizetype>(lines.size(), kMeasuredLines);
        int longest = 0;
        for (qsizetype i = 0; i < measured; ++i) longest = std::max(longest, metrics.horizontalAdvance(lines[i]));
        const int textWidth = std::max(1, std::min(longest, kViewColumns * metrics.averageCharWidth()));
        // The lines as they wrap at that width (a word that does not fit
        // goes whole to the next line: one more line allowed for each).
        qsizetype rows = lines.size() - measured;
        for (qsizetype i = 0; i < measured && rows < kViewLines; ++i) {
            const int advance = metrics.horizontalAdvance(lines[i]);
            rows += advance <= textWidth ? 1 : advance / textWidth + 2;
        }
        const int margins = 2 * (frameWidth() + int(document()->documentMargin())) + 4;
        const int width = textWidth + margins + verticalScrollBar()->sizeHint().width();
        return {width, int(std::clamp<qsizetype>(rows, 3, kViewLines)) * metrics.lineSpacing() + margins};
    }
};

class TextView : public QDialog {
public:
    TextView(QWidget* parent, const QString& title, const QString& text) : QDialog(parent) {
        setObjectName(QStringLiteral("VistaTexto"));
        setWindowTitle(title);
        setWindowModality(Qt::ApplicationModal);
        pane_ = new TextPane(this);
        pane_->setObjectName(QStringLiteral("Texto"));
        pane_->setReadOnly(true);
        pane_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        pane_->setPlainText(text);
        auto* close = new QPushButton(messages::kBackupsClose, this);
        close->setObjectName(QStringLiteral("BCerrar"));
        close->setDefault(true);
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(pane_);
        layout->addLayout(buttons);
        pane_->setFocus();
        Fit();
    }

    void setVisible(bool visible) override {
        // Measured again once the style has set its fonts and frames.
        if (visible && !isVisible()) Fit();
        QDialog::setVisible(visible);
    }

protected:
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        if (event->type() == QEvent::FontChange) Fit();
    }

private:
    // The size of the text, within the screen.
    void Fit() {
        ensurePolished();
        QSize size = sizeHint();
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
            size = size.boundedTo(s->availableGeometry().size() * 9 / 10);
        resize(size);
    }

    TextPane* pane_ = nullptr;
};

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, const QString& details) {
    auto box = MakeBox(parent, text, QMessageBox::NoIcon);
    if (!details.isEmpty()) box->setDetailedText(details);
    return box;
}

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const QString& text) {
    return MakeBox(parent, text, QMessageBox::Critical);
}

std::unique_ptr<QMessageBox> MakeRetryBox(QWidget* parent, const QString& text) {
    auto box = MakeBox(parent, text, QMessageBox::Critical);
    box->setStandardButtons(QMessageBox::Retry | QMessageBox::Close);
    box->button(QMessageBox::Retry)->setText(QStringLiteral("Reintentar"));
    box->button(QMessageBox::Close)->setText(QStringLiteral("Cerrar"));
    box->setDefaultButton(QMessageBox::Retry);
    box->setEscapeButton(QMessageBox::Close);
    return box;
}

std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* parent, const QString& text, const QString& yes,
                                             const QString& no) {
    auto box = MakeBox(parent, text, QMessageBox::Question);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->button(QMessageBox::Yes)->setText(yes);
    box->button(QMessageBox::No)->setText(no);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

std::unique_ptr<QDialog> MakeTextView(QWidget* parent, const QString& title, const QString& text) {
    return std::make_unique<TextView>(parent, title, text);
}

bool QtDialogs::ChooseFile(QFileDialog& dialog, QString& path) {
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    path = chosen.first();
    return true;
}

void QtDialogs::ShowMessage(QWidget* parent, const QString& text, const QString& details) {
    MakeMessageBox(parent, text, details)->exec();
}

void QtDialogs::ShowError(QWidget* parent, const QString& text) { MakeErrorBox(parent, text)->exec(); }

bool QtDialogs::AskRetry(QWidget* parent, const QString& text) {
    auto box = MakeRetryBox(parent, text);
    box->exec();
    return box->clickedButton() == box->button(QMessageBox::Retry);
}

bool QtDialogs::OpenInBrowser(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool QtDialogs::Ask(QWidget* parent, const QString& text, const QString& yes, const QString& no) {
    auto box = MakeQuestionBox(parent, text, yes, no);
    box->exec();
    return box->clickedButton() == box->button(QMessageBox::Yes);
}

void QtDialogs::ShowText(QWidget* parent, const QString& title, const QString& text) {
    MakeTextView(parent, title, text)->exec();
}

bool QtDialogs::OpenFolder(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

void QtDialogs::ShowBackups(BackupsDialog& dialog) { dialog.exec(); }

bool QtDialogs::OpenHelp(const QString& file, int context) {
    if (OpenWithHelpViewer(file, context)) return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace puente
