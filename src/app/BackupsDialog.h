// The backups of the Horalis tables, as the window offers them (its button
// "Copias de seguridad…", interactive mode only).
//
// The dialog lists the backups of CopiasPuente (run/Backups.h), newest
// first: when each was made, the document of the run that replaced those
// tables, the program that ran it ("ventana" or "puente"), why (an
// exportación, or the restauración of another backup) and the rows of each
// table. For the selected backup it offers
//   - "Ver cambios": what the tables now in place hold that the backup did
//     not, table by table and item by item, matched by the ZELTA identifier
//     as `puente exportar --simular` matches them (forward/TableChanges.h):
//     added (+), removed (-) and changed (~, with the fields that differ),
//     in a read-only view;
//   - "Restaurar": after a question that names the backup and says that the
//     tables in place are backed up first (so that the restore itself can be
//     undone; "Cancelar" is its default), the restore of run/Restore.h under
//     the wait cursor, logged as the window's, then its summary; an error
//     (a table held by Horalis) is shown by the error display, as the runs
//     show it, and nothing has changed;
// and, whatever is selected, "Abrir carpeta" (the working directory in the
// system's file manager) and "Ver registro" (the run log, newest entry
// first, read-only).
//
// Keyboard: the list has the focus, the newest backup selected; Enter shows
// its changes; each button has its access key; Escape closes. The dialog
// takes the size its content needs in the font it has (so at any dots per
// inch), within the screen. Every box it shows goes through the window's
// Dialogs.
#pragma once

#include "app/Dialogs.h"
#include "run/Backups.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace puente {

// The window's name as a front end, in the run log and in backups.
inline constexpr char kWindowFrontEnd[] = "ventana";

// What "Ver cambios" shows for `backup`: its lines. Throws Error when a
// table now in the working directory cannot be read (held by another
// program, damaged).
QStringList BackupChangesLines(const QString& workingDirectory, const BackupInfo& backup);

// What "Ver registro" shows: the log's entries, newest first, an empty line
// between two; a line saying that there is none when there is no log.
QString RunLogViewText(const QString& workingDirectory);

class BackupsDialog : public QDialog {
    Q_OBJECT

public:
    // `dialogs`: the boxes and views it shows; not owned.
    BackupsDialog(const QString& workingDirectory, Dialogs& dialogs, QWidget* parent = nullptr);
    ~BackupsDialog() override;

    // Components.
    QLabel* LabelCopias = nullptr;         // what the list is, or that there is none
    QTreeWidget* ListaCopias = nullptr;    // one row per backup, newest first
    QPushButton* BVerCambios = nullptr;    // "Ver cambios" (the default button)
    QPushButton* BRestaurar = nullptr;     // "Restaurar"
    QPushButton* BAbrirCarpeta = nullptr;  // "Abrir carpeta"
    QPushButton* BVerRegistro = nullptr;   // "Ver registro"
    QPushButton* BCerrar = nullptr;        // "Cerrar"

    // The backups listed, in the order of the list.
    const QList<BackupInfo>& backups() const { return backups_; }
    // The selected backup; null when none is.
    const BackupInfo* selectedBackup() const;

    // Reads the backups again and selects the newest.
    void Refresh();

    // The buttons' handlers.
    void VerCambiosClick();
    void RestaurarClick();
    void AbrirCarpetaClick();
    void VerRegistroClick();

    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void UpdateButtons();
    // Sizes the list for its rows and the dialog for its content, within the screen.
    void FitToContent();
    void SetWaitCursor(bool on);

    QString workingDirectory_;
    Dialogs& dialogs_;
    QList<BackupInfo> backups_;
    bool waitCursor_ = false;
};

}  // namespace puente
