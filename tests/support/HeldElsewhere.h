// Another program that opens a table through the table engine and keeps it
// open while an object lives, as Horalis keeps open the tables it works on.
//
// TableOpenedElsewhere opens the table in the other program, waits until
// that program says how the open went, and on destruction ends the program,
// which releases the table; the destructor returns once it has ended.
// TableHeldElsewhere is one whose open must succeed.
//
// On Linux the other program is a child process made by fork, killed at the
// end. Windows has no fork and keeps out other opens by the share mode of a
// handle, so there the other program is this test program started again
// (CreateProcessW) with kOtherProgramWord as its one argument: its main
// (support/WindowsTestMain.cpp) then calls ServeAsOtherProgram, which reads
// what to open from its standard input, says how it went on its standard
// output, and keeps the table open until its standard input ends
// (support/HeldElsewhereWindows.cpp).
#pragma once

#include "common/Error.h"
#include "tablestore/Table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>
#endif

namespace puente::test {

// Opens `table` with `mode` and gives the other program's answer: 'y' and
// the fields of the first record joined with '|' (nothing for an empty
// table), or 'n' and the message of the error the open raised.
inline QByteArray OpenAndSay(Table& table, OpenMode mode) {
    try {
        table.Open(mode);
        QStringList fields;
        if (!table.Eof()) {
            for (const FieldInfo& f : table.Fields()) fields << table.FieldByName(f.name).AsString();
        }
        return 'y' + fields.join('|').toUtf8();
    } catch (const Error& e) {
        return 'n' + e.message().toUtf8();
    }
}

class TableOpenedElsewhere {
public:
    TableOpenedElsewhere(const QString& dir, const QString& name, OpenMode mode);
    ~TableOpenedElsewhere();
    TableOpenedElsewhere(const TableOpenedElsewhere&) = delete;
    TableOpenedElsewhere& operator=(const TableOpenedElsewhere&) = delete;

    // Whether the other program opened the table.
    bool opened() const { return answer_.startsWith('y'); }
    // What it said: the first record (see OpenAndSay) when it opened the
    // table, else the message of the error it met ("" when it said nothing).
    QString said() const { return QString::fromUtf8(answer_.mid(1)); }

private:
    QByteArray answer_;
#ifdef _WIN32
    void* process_ = nullptr;  // HANDLE of the other program
    void* toOther_ = nullptr;  // HANDLE of the pipe to its standard input
#else
    pid_t pid_ = -1;
#endif
};

class TableHeldElsewhere {
public:
    TableHeldElsewhere(const QString& dir, const QString& name, OpenMode mode) : other_(dir, name, mode) {
        if (!other_.opened())
            ADD_FAILURE() << "the other program could not hold the table " << name.toStdString() << ": "
                          << other_.said().toStdString();
    }

private:
    TableOpenedElsewhere other_;
};

#ifdef _WIN32

// The argument that makes a test program the other program.
inline constexpr char kOtherProgramWord[] = "--puente-otro-programa";
// The other program's side; gives its exit code.
int ServeAsOtherProgram();

#else

inline TableOpenedElsewhere::TableOpenedElsewhere(const QString& dir, const QString& name, OpenMode mode) {
    int back[2];
    if (pipe(back) != 0) {
        ADD_FAILURE() << "pipe";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(back[0]);
        Table table(dir, name);
        const QByteArray answer = OpenAndSay(table, mode) + '\n';
        (void)!write(back[1], answer.constData(), size_t(answer.size()));
        for (;;) pause();  // the table stays open until the parent kills this process
    }
    close(back[1]);
    if (pid_ < 0) ADD_FAILURE() << "fork";
    char c;
    while (pid_ > 0 && read(back[0], &c, 1) == 1 && c != '\n') answer_.append(c);
    close(back[0]);
}

inline TableOpenedElsewhere::~TableOpenedElsewhere() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

#endif

}  // namespace puente::test
