// How long a folder with 20,000 subfolders takes to appear in the main window's folder list, against
// Qt's own file dialog on the same folder: from creating the view until the folder's subfolders are
// all listed (and, for ours, the working directory among them is chosen in the list).
#include <bolthold/core/Services.h>
#include <bolthold/platform/os/Drives.h>
#include <bolthold/platform/os/Environment.h>
#include <bolthold/platform/os/FileSystem.h>

#include "Fakes.h"
#include "Locker.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <functional>

namespace {

constexpr int Subfolders = 20000;

// A folder holding Subfolders folders, made once; the working directory is one in the middle.
struct BigFolder
{
    // QTemporaryDir deletes the whole tree when it is destroyed, here at program exit.
    QTemporaryDir root;
    QString big;
    QString work;

    BigFolder()
    {
        big = root.filePath(QStringLiteral("big"));
        QDir().mkpath(big);
        // Zero-padded five-digit names, f00000 to f19999, put f10000 in the middle of the sorted
        // list.
        for (int i = 0; i < Subfolders; ++i)
            QDir(big).mkdir(QStringLiteral("f%1").arg(i, 5, 10, QLatin1Char('0')));
        work = QDir(big).filePath(QStringLiteral("f10000"));
    }
};

BigFolder& Folder()
{
    // Built on first use and shared by both benchmarks, so making the 20,000 folders is never
    // timed.
    static BigFolder folder;
    return folder;
}

// Runs the event loop until done() holds; false after a minute.
bool WaitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Up to 5 ms of events per call, so the models' loading results arrive, with the deadline
        // checked between calls.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The pump handed to the window does nothing; the event loop is driven from WaitFor instead.
class NoPump final : public bolthold::core::EventPump
{
public:
    void ProcessPending() override {}
};

void FolderList(benchmark::State& state)
{
    BigFolder& folder = Folder();
    // The list is expected to open on the current directory, which the wait below checks for.
    QDir::setCurrent(folder.work);
    bolthold::core::testing::ScriptedStore store;
    bolthold::core::testing::RecordingMessages messages;
    bolthold::core::testing::RecordingBrowser browser;
    bolthold::core::testing::CountingBusy busy;
    NoPump pump;
    // Real file system, drives and environment, so the list reads the actual folder; the other
    // services are test fakes.
    bolthold::platform::OsFileSystem fileSystem;
    bolthold::platform::OsDrives drives;
    bolthold::platform::OsEnvironment environment;
    const bolthold::core::Services services{store,      messages, browser,     busy, pump,
                                            fileSystem, drives,   environment, {}};
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // A new window each iteration, built inside the timed span and destroyed at its end.
        bolthold::ui::Locker locker(services);
        locker.show();
        auto* view = locker.findChild<QTreeView*>(QStringLiteral("Dir1"));
        // Done when the current item is f10000 and its parent, the big folder, has all 20,000
        // rows.
        const bool shown = WaitFor([&] {
            const QModelIndex current = view->currentIndex();
            return current.isValid() && current.parent().isValid() &&
                   view->model()->rowCount(current.parent()) == Subfolders &&
                   current.data(QFileSystemModel::FilePathRole).toString() == folder.work;
        });
        // Manual time in seconds: 1,500,000,000 ns gives 1.5; a wait that timed out still counts
        // its full minute.
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!shown)
            state.SkipWithError("the working directory never appeared in the folder list");
    }
}

void QtFileDialog(benchmark::State& state)
{
    BigFolder& folder = Folder();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QFileDialog dialog(nullptr, QString(), folder.big);
        // A Qt-drawn dialog, so its QFileSystemModel is a child that findChild can reach.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.show();
        // When no model is found, shown stays false and the iteration is skipped.
        auto* model = dialog.findChild<QFileSystemModel*>();
        const bool shown = model != nullptr &&
                           WaitFor([&] { return model->rowCount(model->index(folder.big)) == Subfolders; });
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!shown)
            state.SkipWithError("the file dialog never listed the folder");
    }
}

// Each benchmark's time is what SetIterationTime reported, over five fixed iterations.
BENCHMARK(FolderList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(QtFileDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // The application must exist before any widget; it also removes the arguments Qt recognises
    // before the benchmark library parses the rest.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
