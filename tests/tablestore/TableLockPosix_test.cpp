// Locking of a file this user may not write, opened by a child process
// that drops root's rights: permissions and user ids as POSIX has them.
#include "TableLockKit.h"

#include "common/Error.h"
#include "tablestore/Table.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace puente {
namespace {

using namespace testkit;

// Runs body in a forked child process, which sends its result (or the
// message of the Error it raised) as one line; with waitForParent the child
// ends only when Finish() tells it to, so that what it opened stays open.
class Child {
public:
    explicit Child(const std::function<QString()>& body, bool waitForParent) : waitForParent_(waitForParent) {
        int toParent[2];
        int toChild[2];
        if (pipe(toParent) != 0 || pipe(toChild) != 0) throw Error(ErrorKind::InputOutput, "pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(toParent[0]);
            close(toChild[1]);
            QByteArray text;
            try {
                text = body().toUtf8();
            } catch (const Error& e) {
                text = e.message().toUtf8();
            }
            text.append('\n');
            if (write(toParent[1], text.constData(), static_cast<size_t>(text.size())) != text.size()) _exit(2);
            char c;
            if (waitForParent && read(toChild[0], &c, 1) != 1) _exit(3);
            _exit(0);
        }
        close(toParent[1]);
        close(toChild[0]);
        fromChild_ = toParent[0];
        toChild_ = toChild[1];
    }
    // The child's line.
    QString Line() {
        QByteArray line;
        char c;
        while (read(fromChild_, &c, 1) == 1 && c != '\n') line.append(c);
        return QString::fromUtf8(line);
    }
    // Lets the child end and waits for it; gives its exit code.
    int Finish() {
        // A child that does not wait has already ended: nothing to tell it.
        const char c = 'x';
        if (waitForParent_ && write(toChild_, &c, 1) != 1) return -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        close(fromChild_);
        close(toChild_);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    bool waitForParent_;
    pid_t pid_ = -1;
    int fromChild_ = -1;
    int toChild_ = -1;
};

// A file this user may not write opens for reading only; an exclusive open
// of it keeps out exclusive opens, not shared ones. The child drops root's
// rights, which would write any file.
TEST(TableLocking, ReadOnlyFileOpensForReadingOnly) {
    TempDir dir;
    MakeProft(dir);
    QFile::setPermissions(dir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(dir.file("PROFT.DBF"), QFile::ReadOwner | QFile::ReadOther);
    Child child(
        [&] {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return QStringLiteral("setuid");
            static Table t(dir.path(), "PROFT");
            t.Open(OpenMode::Exclusive);
            return t.FieldByName("ABREV").AsString() + '|' + ErrorOf([&] { t.Append(); });
        },
        true);
    EXPECT_EQ(child.Line(), QStringLiteral("ANA|No se puede escribir en la tabla 'PROFT' (%1): solo se puede leer")
                                .arg(QDir::toNativeSeparators(dir.file("PROFT.DBF"))));
    Table exclusive(dir.path(), "PROFT");
    EXPECT_EQ(ErrorOf([&] { exclusive.Open(OpenMode::Exclusive); }), InUse(dir));
    Table shared(dir.path(), "PROFT");
    EXPECT_EQ(ErrorOf([&] { shared.Open(OpenMode::Shared); }), "<sin error>");
    EXPECT_EQ(child.Finish(), 0);
}

}  // namespace
}  // namespace puente
