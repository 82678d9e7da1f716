/*
 * Clicks Export on the main window and checks the Quorvel.TAB left behind, the message box shown
 * and the list. The file's name is relative, so init makes a new temporary directory current for
 * each test before it builds the form, and cleanup undoes this in reverse. A MessageBoxCatcher is
 * set up before each click on Export, as it has to answer the box the click brings up. Besides the
 * contents, the tests cover refused files, writing in place, a write that fails midway,
 * permissions and symbolic links.
 */
#include <sys/resource.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#include "CSeparators.h"
#include "MessageBoxCatcher.h"
#include "Unit1.h"

using quorvel::TForm1;
using quorvel::testing::MessageBoxCatcher;

namespace {

// The marker keeps a file that cannot be opened apart from an empty one, which is a valid export
// of an empty list.
QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed check marks the running test as failed but returns only from this helper. The file is
// closed, and its bytes flushed, when it goes out of scope.
void WriteFile(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

// The 112 bytes of the two rows for m* 356.58 and M+ 385, 16 to a line.
const QByteArray kWorkedExampleBytes = QByteArray::fromHex(
    "20 20 20 20 20 30 2E 30 30 32 09 20 20 20 33 38"
    "36 2E 30 30 30 09 20 20 20 33 37 31 2E 30 30 30"
    "09 20 20 20 20 31 35 2E 30 30 30 09 20 20 20 33"
    "35 36 2E 35 38 33 0D 0A 20 20 20 20 20 30 2E 30"
    "33 36 09 20 20 20 33 38 34 2E 30 30 30 09 20 20"
    "20 33 37 30 2E 30 30 30 09 20 20 20 20 31 34 2E"
    "30 30 30 09 20 20 20 33 35 36 2E 35 31 30 0D 0A");

}  // namespace

// Qt Test calls initTestCase once, and init and cleanup around each test. A slot ending in _data
// supplies the rows for the test of the same name.
class ExportTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    quorvel::testing::UseCSeparators();
    // Taken before the first init changes the directory, so cleanup has a place to return to that
    // outlives the temporary ones.
    saved_ = QDir::currentPath();
  }

  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir::setCurrent(dir_->path()));
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  // The form goes first, then the process leaves the directory, and only then is it deleted, so
  // that the current directory is never one that has been removed.
  void cleanup() {
    form_.reset();
    QDir::setCurrent(saved_);
    dir_.reset();
  }

  void helpTextIsNineRecordsConfirmedAfterTheFileIsComplete() {
    QByteArray atConfirmation;
    // Copies the file while the confirmation is still open. Its equality with the bytes read later
    // shows that nothing was written after the user was told it was saved.
    MessageBoxCatcher catcher(Qt::Key_Enter, [&] { atConfirmation = ReadAll("Quorvel.TAB"); });
    QTest::mouseClick(form_->ExportBtn, Qt::LeftButton);
    QCOMPARE(catcher.seen().size(), 1);
    const auto& box = catcher.seen().front();
    QCOMPARE(box.title, QString("Information"));
    QCOMPARE(box.text, QString("Quorvel.TAB has been saved for import in EXCEL."));
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, 1);

    const QByteArray bytes = ReadAll("Quorvel.TAB");
    QCOMPARE(bytes.size(), 438);
    QCOMPARE(atConfirmation, bytes);
    const QList<QByteArray> records = bytes.split('\n');
    QCOMPARE(records.size(), 10);  // nine records, then nothing after the last line end
    // Splitting at the line feed leaves the carriage return behind, so a blank help line appears
    // as "\r".
    QCOMPARE(records[4], QByteArray("\r"));
    QCOMPARE(records[7], QByteArray("\r"));
    QVERIFY(records[9].isEmpty());
    QVERIFY(!bytes.contains('\t'));
    QCOMPARE(form_->ListBox->Count(), std::size_t{9});
    QVERIFY(!form_->ListBox->Sorted());
    QVERIFY(Leftovers().isEmpty());
  }

  // Only M+ is typed; m* keeps the form's starting value. Each row is five fields of 10
  // characters, four TABs and a CR LF, 56 bytes, so two rows make 112. The rows' last fields are
  // 371 * 371 / 386 = 356.583 and 370 * 370 / 384 = 356.510.
  void workedExampleIsExactly112Bytes() {
    form_->M_ionEdit->setText("385");
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    MessageBoxCatcher catcher(Qt::Key_Escape);  // Esc closes the confirmation as OK does
    QTest::mouseClick(form_->ExportBtn, Qt::LeftButton);
    QCOMPARE(catcher.seen().size(), 1);
    QCOMPARE(ReadAll("Quorvel.TAB"), kWorkedExampleBytes);
    QCOMPARE(form_->ListBox->Count(), std::size_t{2});
  }

  void emptyListReplacesALongerFileWithNothing() {
    // Old content longer than the new shows that nothing of it survives past the new end.
    WriteFile("Quorvel.TAB", QByteArray(5000, 'x'));
    form_->M_ionEdit->setText("300");
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    QCOMPARE(form_->ListBox->Count(), std::size_t{0});
    MessageBoxCatcher catcher;
    QTest::mouseClick(form_->ExportBtn, Qt::LeftButton);
    QCOMPARE(catcher.seen().size(), 1);
    QCOMPARE(ReadAll("Quorvel.TAB"), QByteArray());
  }

  void refusedFileShowsCannotCreateAndStaysAsItWas_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("directory of that name") << "directory";
    QTest::newRow("directory without write access") << "locked directory";
  }

  void refusedFileShowsCannotCreateAndStaysAsItWas() {
    QFETCH(QString, kind);
    if (kind == "read-only") {
      WriteFile("Quorvel.TAB", "old content\r\n");
      QVERIFY(QFile::setPermissions("Quorvel.TAB", QFile::ReadOwner | QFile::ReadGroup));
    } else if (kind == "directory") {
      // A directory cannot be opened for writing as a file, whatever its permissions.
      QVERIFY(QDir().mkdir("Quorvel.TAB"));
    } else {
      if (geteuid() == 0) {
        QSKIP("root may write into any directory; the export_unprivileged test runs this");
      }
      // Without write permission the directory can still be entered and listed, but no name can be
      // added to it.
      QVERIFY(QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    MessageBoxCatcher catcher;
    QTest::mouseClick(form_->ExportBtn, Qt::LeftButton);
    // Write access comes back before the checks, since a failed check leaves the test at once and
    // QTemporaryDir could then not empty the directory.
    QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(catcher.seen().size(), 1);  // the error, and no confirmation
    QCOMPARE(catcher.seen().front().text, QString("Cannot create file Quorvel.TAB."));
    QCOMPARE(catcher.seen().front().title, QString("Quorvel"));
    QCOMPARE(catcher.seen().front().icon, QMessageBox::Critical);
    if (kind == "read-only") {
      QCOMPARE(ReadAll("Quorvel.TAB"), QByteArray("old content\r\n"));
    }
    QVERIFY(Leftovers().isEmpty());
    QCOMPARE(form_->ListBox->Count(), std::size_t{9});
  }

  // Where no temporary file can be made beside it, a writable file is written in place.
  void writableFileInALockedDirectoryIsWrittenInPlace() {
    if (geteuid() == 0) {
      QSKIP("root may write into any directory; the export_unprivileged test runs this");
    }
    // The file has to exist before the directory is locked, as it could not be created afterwards.
    // At 5000 bytes it must also be cut down to 112.
    WriteFile("Quorvel.TAB", QByteArray(5000, 'x'));
    QVERIFY(QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::ExeOwner));
    form_->M_ionEdit->setText("385");
    QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    MessageBoxCatcher catcher;
    QTest::mouseClick(form_->ExportBtn, Qt::LeftButton);
    QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(catcher.seen().size(), 1);
    QCOMPARE(catcher.seen().front().text,
             QString("Quorvel.TAB has been saved for import in EXCEL."));
    QCOMPARE(ReadAll("Quorvel.TAB"), kWorkedExampleBytes);
    QVERIFY(Leftovers().isEmpty());
  }

  void fullDiskKeepsThePreviousFileWhole_data() {
    QTest::addColumn<QString>("mion");  // empty: the help text
    QTest::addColumn<int>("limit");     // the largest file the process may write
    // The help text takes 438 bytes, so a limit of 100 stops it partway.
    QTest::newRow("help text, full at its end") << QString() << 100;
    // At 56 bytes a row the limit falls after 26785 whole rows (1499960 bytes), so the list must
    // be longer than that for the write to fail.
    QTest::newRow("rows, full after the first block") << QString("99998") << 1500000;
  }

  void fullDiskKeepsThePreviousFileWhole() {
    QFETCH(QString, mion);
    QFETCH(int, limit);
    WriteFile("Quorvel.TAB", "previous export\r\n");
    if (!mion.isEmpty()) {
      form_->MSEdit->setText(QString());
      form_->M_ionEdit->setText(mion);
      QTest::mouseClick(form_->CalcBtn, Qt::LeftButton);
    }
    // By default this signal ends the process when a write passes the size limit. Ignored, it lets
    // the write fail with an error the export can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. An unprivileged process may raise that again up to the hard
    // limit, but could not undo a lowered hard limit.
    small.rlim_cur = static_cast<rlim_t>(limit);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    MessageBoxCatcher catcher;
    QTest::mouseClick(form_->ExportBtn, Qt::LeftButton);
    // The limit holds for the whole process, so it is lifted before any check can leave the test
    // early.
    setrlimit(RLIMIT_FSIZE, &saved);
    QCOMPARE(catcher.seen().size(), 1);
    QCOMPARE(catcher.seen().front().text, QString("Stream write error."));
    QCOMPARE(ReadAll("Quorvel.TAB"), QByteArray("previous export\r\n"));
    QVERIFY(Leftovers().isEmpty());
  }

  void replacedFileKeepsItsPermissions() {
    WriteFile("Quorvel.TAB", "old\r\n");
    const auto bits = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions("Quorvel.TAB", bits));
    MessageBoxCatcher catcher;
    QTest::mouseClick(form_->ExportBtn, Qt::LeftButton);
    QCOMPARE(ReadAll("Quorvel.TAB").size(), 438);
    // Qt also reports what the current user may do, as ReadUser and WriteUser. These are masked
    // out to compare only the owner and group bits that were set.
    QCOMPARE(QFile::permissions("Quorvel.TAB") & ~(QFile::ReadUser | QFile::WriteUser), bits);
  }

  void symbolicLinkIsWrittenThroughAndStaysALink() {
    QVERIFY(QDir().mkdir("elsewhere"));
    WriteFile("elsewhere/target.tab", "old\r\n");
    QVERIFY(QFile::link("elsewhere/target.tab", "Quorvel.TAB"));
    MessageBoxCatcher catcher;
    QTest::mouseClick(form_->ExportBtn, Qt::LeftButton);
    QVERIFY(QFileInfo("Quorvel.TAB").isSymLink());
    QCOMPARE(ReadAll("elsewhere/target.tab").size(), 438);
    // Leftovers looks only in the working directory, so the target's own directory is listed here
    // to show that no temporary file stayed beside it.
    QCOMPARE(QDir("elsewhere").entryList(QDir::Files), QStringList{"target.tab"});
  }

 private:
  // Destroying this deletes the directory with everything in it, so it must outlast the form that
  // works there.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TForm1> form_;
  QString saved_;

  // Everything in the working directory but the export file itself.
  QStringList Leftovers() const {
    QStringList names = QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    names.removeAll("Quorvel.TAB");
    return names;
  }
};

QTEST_MAIN(ExportTest)
#include "ExportTest.moc"
