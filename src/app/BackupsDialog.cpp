/*
 * Lists the backups of a working directory, shows what each would change, and restores one.
 * Refresh reads ListBackups into backups_ and rebuilds one row per backup in the same order, so a
 * row's top-level index is its index in backups_; selectedBackup depends on that. The selection
 * enables the two buttons that need a backup, and each handler works on selectedBackup.
 * BackupChangesLines compares the tables now in place with a backup's and renders the differences
 * as text. FitToContent sizes the dialog from BackupList's size hint, again on a font change and
 * on first show.
 */
#include "app/BackupsDialog.h"

#include "common/Messages.h"
#include "forward/TableChanges.h"
#include "run/Restore.h"
#include "run/RunLog.h"
#include "run/RunSummary.h"
#include "run/TableFiles.h"
#include "run/TableNames.h"
#include "tablestore/Table.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace puente {

namespace {

// The list shows this many rows before it scrolls (and room for at least
// the fewer of them, so that it does not jump as backups come).
constexpr int kShownRowsMin = 3;
constexpr int kShownRowsMax = 8;

// Enumerators count from zero, so kColumns is the number of columns (5) and serves as the column
// count.
enum Column { kTimeColumn, kDocumentColumn, kProgramColumn, kReasonColumn, kTablesColumn, kColumns };

// The list of backups, whose preferred size is that of its columns' content
// and of its rows.
class BackupList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

    // Width is the frame, the scroll bar and each column's widest content or header. Height is the
    // header plus a row count clamped to 3..8: one backup still reserves 3 rows, twenty show 8 and
    // scroll.
    QSize sizeHint() const override {
        // Room for the vertical scroll bar whether or not it shows: a column a
        // pixel wider than measured would otherwise bring both scroll bars.
        int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < columnCount(); ++c) width += std::max(sizeHintForColumn(c), header()->sectionSizeHint(c));
        // With no rows there is nothing to measure, so two text lines plus 4 pixels stand in,
        // matching the two-line tables cell.
        const int row =
            topLevelItemCount() > 0 ? rowHeight(indexFromItem(topLevelItem(0))) : 2 * fontMetrics().lineSpacing() + 4;
        const int rows = std::clamp(topLevelItemCount(), kShownRowsMin, kShownRowsMax);
        return {width, 2 * frameWidth() + header()->sizeHint().height() + rows * row};
    }
};

// A backup's time as the list shows it; its name when it has none.
QString TimeOf(const BackupInfo& backup) {
    // When ShownTime yields an empty string, the backup's name is shown instead.
    const QString shown = messages::ShownTime(backup.time);
    return shown.isEmpty() ? backup.name : shown;
}

// Any empty field is shown as kBackupUnknown rather than left blank.
QString Or(const QString& text) { return text.isEmpty() ? messages::kBackupUnknown : text; }

// Why a table of a backup cannot be read, as the table engine says it.
QString WhyUnreadable(const QString& directory, const QString& name) {
    try {
        Table table(directory, name);
        table.Open(OpenMode::Shared);
        const QList<FieldInfo> fields = table.Fields();
        for (table.First(); !table.Eof(); table.Next())
            for (const FieldInfo& f : fields) table.FieldByName(f.name).AsString();
    } catch (const Error& e) {
        return e.message();
    }
    return QString();
}

}  // namespace

// Only the forward-set tables that exist in the working directory are compared, with the backup's
// folder as the old side.
QStringList BackupChangesLines(const QString& workingDirectory, const BackupInfo& backup) {
    QStringList present;
    for (const char* table : tables::kForwardSet)
        if (TableFileExists(workingDirectory, QString::fromLatin1(table))) present << QString::fromLatin1(table);
    // The tables now in place are the new side, the backup's the old one: what
    // --simular would list if the backup's tables stood and these were written.
    const QList<TableChanges> changes = CompareTables(present, workingDirectory, backup.path);

    QStringList lines{messages::ChangesIntro(TimeOf(backup), backup.name), messages::ChangesLegend(), QString()};
    bool any = false;
    // Each forward-set table gets a case: absent now but held by the backup, present now but not
    // in the backup, or present in both with row counts and item counts. A table absent from both
    // adds no line.
    for (const char* name : tables::kForwardSet) {
        const QString table = QString::fromLatin1(name);
        const auto held = std::find_if(backup.tables.begin(), backup.tables.end(),
                                       [&](const BackupTable& t) { return t.table == table; });
        const auto now =
            std::find_if(changes.begin(), changes.end(), [&](const TableChanges& c) { return c.table == table; });
        if (now == changes.end()) {
            if (held != backup.tables.end()) {
                lines << messages::ChangesTableNotNow(table, held->rows);
                any = true;
            }
            continue;
        }
        const TableChanges& c = *now;
        if (!c.currentExists) {
            lines << messages::ChangesTableNotInBackup(table, c.newRows);
            any = true;
        } else {
            lines << messages::ChangesTable(table, c.currentRows, c.newRows, int(c.added.size()), int(c.removed.size()),
                                            int(c.changed.size()));
            // Equal row counts alone do not mark a difference here; the item lists below still
            // can.
            any = any || c.currentRows != c.newRows;
        }
        // When the backup's copy had a problem, the engine is asked for the exact reason; if the
        // table reads cleanly after all, the compare's own problem text is shown, indented two
        // spaces.
        if (!c.currentProblem.isEmpty()) {
            const QString reason = WhyUnreadable(backup.path, table);
            lines << (reason.isEmpty() ? QStringLiteral("  ") + c.currentProblem
                                       : messages::ChangesBackupTableUnreadable(reason));
            any = true;
        }
        for (const ItemChange& i : c.added) lines << messages::SummaryItemAdded(i.key, i.label);
        for (const ItemChange& i : c.removed) lines << messages::SummaryItemRemoved(i.key, i.label);
        for (const ItemChange& i : c.changed) lines << messages::SummaryItemChanged(i.key, i.label, i.fields);
        any = any || !c.added.isEmpty() || !c.removed.isEmpty() || !c.changed.isEmpty();
    }
    // A blank line and the no-changes message close the text only when no table produced a
    // difference.
    if (!any) lines << QString() << messages::ChangesNone();
    return lines;
}

// An empty log yields a message naming the log file's full path in the working directory.
QString RunLogViewText(const QString& workingDirectory) {
    const QStringList entries = ReadRunLog(workingDirectory);
    if (entries.isEmpty())
        return messages::RunLogEmpty(QDir(workingDirectory).filePath(QString::fromLatin1(kRunLogName)));
    return entries.join(QStringLiteral("\n\n"));
}

// Builds the widgets, lays them out, wires the handlers, then fills the list. Refresh must come
// after the buttons exist, because it calls UpdateButtons.
BackupsDialog::BackupsDialog(const QString& workingDirectory, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), workingDirectory_(workingDirectory), dialogs_(dialogs) {
    setObjectName(QStringLiteral("DialogoCopias"));
    setWindowTitle(messages::kBackupsTitle);
    setWindowModality(Qt::ApplicationModal);

    LabelCopias = new QLabel(this);
    LabelCopias->setObjectName(QStringLiteral("LabelCopias"));
    LabelCopias->setWordWrap(true);
    LabelCopias->setTextFormat(Qt::PlainText);

    ListaCopias = new BackupList(this);
    ListaCopias->setObjectName(QStringLiteral("ListaCopias"));
    ListaCopias->setColumnCount(kColumns);
    ListaCopias->setHeaderLabels(messages::BackupsColumns());
    ListaCopias->setRootIsDecorated(false);
    ListaCopias->setItemsExpandable(false);
    ListaCopias->setAllColumnsShowFocus(true);
    ListaCopias->setSelectionMode(QAbstractItemView::SingleSelection);
    ListaCopias->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListaCopias->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns fit their contents, so BackupList's size hint and the dialog's width follow the
    // texts.
    ListaCopias->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column as wide as its texts, the last one too: on a screen too
    // small for them the list scrolls rather than cut a text.
    ListaCopias->header()->setStretchLastSection(false);
    LabelCopias->setBuddy(ListaCopias);

    // Each button is parented to the dialog, which owns and deletes it.
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1StringView(name));
        return b;
    };
    BVerCambios = button("BVerCambios", messages::kBackupsViewChanges);
    BRestaurar = button("BRestaurar", messages::kBackupsRestore);
    BAbrirCarpeta = button("BAbrirCarpeta", messages::kBackupsOpenFolder);
    BVerRegistro = button("BVerRegistro", messages::kBackupsViewLog);
    BCerrar = button("BCerrar", messages::kBackupsClose);
    // Enter on the list shows the changes, never a restore.
    BVerCambios->setDefault(true);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BVerCambios, BRestaurar, BAbrirCarpeta, BVerRegistro}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BCerrar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelCopias);
    layout->addWidget(ListaCopias, 1);
    layout->addLayout(buttons);

    connect(BVerCambios, &QPushButton::clicked, this, [this] { VerCambiosClick(); });
    connect(BRestaurar, &QPushButton::clicked, this, [this] { RestaurarClick(); });
    connect(BAbrirCarpeta, &QPushButton::clicked, this, [this] { AbrirCarpetaClick(); });
    connect(BVerRegistro, &QPushButton::clicked, this, [this] { VerRegistroClick(); });
    // Cerrar rejects the dialog, like Escape.
    connect(BCerrar, &QPushButton::clicked, this, &QDialog::reject);
    // Selection changes re-evaluate which buttons apply.
    connect(ListaCopias, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(ListaCopias, &QTreeWidget::itemDoubleClicked, this, [this] { VerCambiosClick(); });

    Refresh();
    ListaCopias->setFocus();
}

// Pops the override cursor only if this dialog still holds one, so an exec that ends under the
// wait cursor does not leave it on the application.
BackupsDialog::~BackupsDialog() { SetWaitCursor(false); }

// Requires the current item to also be selected. The bounds check returns null if the rows and
// backups_ ever disagree.
const BackupInfo* BackupsDialog::selectedBackup() const {
    const QTreeWidgetItem* item = ListaCopias->currentItem();
    if (!item || !item->isSelected()) return nullptr;
    const int index = ListaCopias->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    return index >= 0 && index < backups_.size() ? &backups_[index] : nullptr;
}

// Replacing backups_ invalidates any pointer from selectedBackup, which is why RestaurarClick
// copies the name first.
void BackupsDialog::Refresh() {
    backups_ = ListBackups(workingDirectory_);
    ListaCopias->clear();
    for (const BackupInfo& b : backups_) {
        QString reason = messages::kBackupUnknown, why;
        if (b.reason == QLatin1StringView(kBackupReasonForward)) {
            reason = messages::kBackupReasonForwardShown;
        } else if (b.reason == QLatin1StringView(kBackupReasonRestore)) {
            // A restore backup names the one it restored. If that backup is still listed, its
            // shown time replaces the raw name; an empty name becomes kBackupUnknown.
            QString restored = b.restored;
            for (const BackupInfo& other : backups_)
                if (other.name == b.restored) restored = TimeOf(other);
            reason = messages::kBackupReasonRestoreShown;
            why = messages::BackupReasonRestoreDetail(Or(restored));
        }
        // The rows of the six tables over two lines, to keep the list narrow.
        QStringList tables;
        // Separators break after every third table: with six tables, ", " follows tables 0, 1, 3
        // and 4, ",\n" follows table 2, and nothing follows table 5.
        for (qsizetype i = 0; i < b.tables.size(); ++i)
            tables << messages::BackupTableRows(b.tables[i].table, b.tables[i].rows) +
                          (i + 1 == b.tables.size() ? QString()
                           : i % 3 == 2             ? QStringLiteral(",\n")
                                                    : QStringLiteral(", "));
        const QString document = QDir::toNativeSeparators(b.document);
        auto* item = new QTreeWidgetItem(ListaCopias, QStringList{TimeOf(b), Or(QFileInfo(b.document).fileName()),
                                                                  Or(b.frontEnd), reason, tables.join(QString())});
        item->setToolTip(kTimeColumn, b.name);
        item->setToolTip(kDocumentColumn, document);
        if (!why.isEmpty()) item->setToolTip(kReasonColumn, why);
        for (int c = 0; c < kColumns; ++c) item->setTextAlignment(c, Qt::AlignLeft | Qt::AlignTop);
    }
    // A missing working directory takes precedence over an empty list in the label.
    if (!QFileInfo(workingDirectory_).isDir())
        LabelCopias->setText(messages::NoWorkingDirectory(workingDirectory_).message());
    else if (backups_.isEmpty())
        LabelCopias->setText(messages::SummaryNoBackups(workingDirectory_));
    else
        LabelCopias->setText(messages::BackupsIntro(BackupsFolder(workingDirectory_)));
    // Both current and selected must be set, since selectedBackup rejects a current item that is
    // not selected.
    if (ListaCopias->topLevelItemCount() > 0) {
        ListaCopias->setCurrentItem(ListaCopias->topLevelItem(0));
        ListaCopias->topLevelItem(0)->setSelected(true);
    }
    UpdateButtons();
    FitToContent();
}

// Abrir carpeta and Ver registro stay enabled whatever is selected.
void BackupsDialog::UpdateButtons() {
    const bool chosen = selectedBackup() != nullptr;
    BVerCambios->setEnabled(chosen);
    BRestaurar->setEnabled(chosen);
}

void BackupsDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange) FitToContent();
}

// Fitting before the base call lets the dialog appear at its measured size, not resize once shown.
void BackupsDialog::setVisible(bool visible) {
    // Measured again once the style has set its fonts and frames, before
    // the dialog takes its place over the window.
    if (visible && !isVisible()) FitToContent();
    QDialog::setVisible(visible);
}

// The list's geometry and the layout's cached hints are invalidated first, or sizeHint would
// return stale sizes after a refresh or font change.
void BackupsDialog::FitToContent() {
    ensurePolished();
    ListaCopias->updateGeometry();
    layout()->invalidate();
    QSize size = sizeHint();
    // The label wraps, so the height is recomputed for the chosen width. The result is capped at
    // nine tenths of the available screen: 1920x1080 gives at most 1728x972.
    if (layout()->hasHeightForWidth()) size.setHeight(layout()->totalHeightForWidth(size.width()));
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(s->availableGeometry().size() * 9 / 10);
    resize(size);
}

// The flag keeps setOverrideCursor and restoreOverrideCursor paired, since repeated calls would
// stack on Qt's cursor stack.
void BackupsDialog::SetWaitCursor(bool on) {
    if (on == waitCursor_) return;
    waitCursor_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Errors are caught so that the wait cursor is cleared before any box is shown, and a failure
// shows the error display instead of the view.
void BackupsDialog::VerCambiosClick() {
    const BackupInfo* backup = selectedBackup();
    if (!backup) return;
    QString failure;
    QStringList lines;
    SetWaitCursor(true);
    try {
        lines = BackupChangesLines(workingDirectory_, *backup);
    } catch (const Error& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    SetWaitCursor(false);
    if (!failure.isEmpty()) {
        dialogs_.ShowError(this, ErrorDisplayText(failure));
        return;
    }
    dialogs_.ShowText(this, messages::ChangesTitle(TimeOf(*backup)), lines.join(u'\n'));
}

// The backup's name is copied before anything can call Refresh, which would leave the pointer
// dangling.
void BackupsDialog::RestaurarClick() {
    const BackupInfo* backup = selectedBackup();
    if (!backup) return;
    const QString name = backup->name;
    if (!dialogs_.Ask(this, messages::RestoreQuestion(TimeOf(*backup), name, workingDirectory_), messages::kRestaurar,
                      messages::kCancelar))
        return;
    const QString frontEnd = QString::fromLatin1(kWindowFrontEnd);
    QString reason;  // a log that cannot be written fails nothing, as in the runs
    SetWaitCursor(true);
    try {
        const RestoreReport report = RestoreBackup(workingDirectory_, name, frontEnd);
        AppendRunLog(workingDirectory_, LogEntryOf(report, frontEnd), &reason);
        // The cursor is cleared before the list is rebuilt and the summary box opens.
        SetWaitCursor(false);
        Refresh();
        dialogs_.ShowMessage(this, RestoreSummary(report).join(u'\n'));
        return;
    } catch (const Error& error) {
        AppendRunLog(workingDirectory_, LogEntryOf(messages::kLogDirectionRestore, QString(), frontEnd, error),
                     &reason);
        SetWaitCursor(false);
        dialogs_.ShowError(this, ErrorDisplayText(error.message()));
        // A backup gone since the list was read: the list as it is now.
        if (error.kind() == ErrorKind::NoInput) Refresh();
    } catch (const std::exception& error) {
        // Wrapping any other exception as an Internal Error lets it be logged and shown like the
        // engine's errors.
        const Error internal(ErrorKind::Internal, QString::fromUtf8(error.what()));
        AppendRunLog(workingDirectory_, LogEntryOf(messages::kLogDirectionRestore, QString(), frontEnd, internal),
                     &reason);
        SetWaitCursor(false);
        dialogs_.ShowError(this, ErrorDisplayText(internal.message()));
    }
}

// A failure to open the folder is reported through the error display.
void BackupsDialog::AbrirCarpetaClick() {
    if (!dialogs_.OpenFolder(workingDirectory_))
        dialogs_.ShowError(this, ErrorDisplayText(messages::FolderNotOpened(workingDirectory_)));
}

void BackupsDialog::VerRegistroClick() {
    dialogs_.ShowText(this, messages::kRunLogTitle, RunLogViewText(workingDirectory_));
}

}  // namespace puente
