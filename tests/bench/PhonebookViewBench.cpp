// A phonebook file of 100,000 records into the tables while the phonebook view shows them: the
// load, the view's model reset, its sorting and the grid's layout and first paint; and the number
// picker's tree over it.
#include "link/ExchangeLog.h"
#include "link/Link.h"
#include "phone/Session.h"
#include "phonebook/PhonebookFile.h"
#include "support/ClientSession.h"
#include "phonebook/ui/PhonebookContext.h"
#include "phonebook/ui/TPhoneBook.h"
#include "phonebook/ui/TPhoneSelectTree.h"
#include "base/qt/TableProxyModel.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace hd;

// Two numbers per contact, contacts alternating between the memories.
QString WriteBigFile(const QTemporaryDir& dir) {
    phonebook::QtxFile file;
    file.model = 4;
    for (int i = 0; i < 100000; ++i) {
        const int contact = i / 2 + 1;
        file.records.push_back({contact % 1000 + 1, contact, QString("+7916%1").arg(1000000 + i), 145,
                                QString("Абонент %1").arg(contact), i % 2 == 0 ? 0 : 2, contact % 2});
    }
    const QString path = dir.filePath("big.qtx");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write(phonebook::SerializeQtx(file));
    return path;
}

// state.range(0): the sort state of the "Имя" column (0 loading order, 2 by name).
void BM_ShowQtx100000InView(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = WriteBigFile(dir);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    test::ClientSession client;
    auto& [log, link, prompter, texts, session] = client;
    base::NullProgress progress;
    phonebook::PhonebookStore store;
    phonebook::ui::PhonebookContext context(store, session, progress);
    phonebook::ui::TPhoneBook view(context);
    view.SetSortState(static_cast<int>(state.range(0)));
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    int shown = 0;
    for (auto _ : state) {
        if (phonebook::LoadPhonebookFile(store, session, path, progress) != 0) {
            state.SkipWithError("load failed");
            break;
        }
        // Let the grid lay itself out and paint what it shows.
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.grab());
        shown = view.Proxy()->rowCount();
    }
    state.counters["contacts_shown"] = shown;
}

// The number picker over the same phonebook: every contact with its numbers, sorted.
void BM_PickerTree100000(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = WriteBigFile(dir);
    test::ClientSession client;
    auto& [log, link, prompter, texts, session] = client;
    base::NullProgress progress;
    phonebook::PhonebookStore store;
    if (path.isEmpty() || phonebook::LoadPhonebookFile(store, session, path, progress) != 0) {
        state.SkipWithError("load failed");
        return;
    }
    phonebook::ui::PhonebookContext context(store, session, progress);
    phonebook::ui::TPhoneSelectTree tree(context);
    for (auto _ : state) tree.RebuildPickerTree();
    state.counters["contacts"] = tree.Tree()->topLevelItemCount();
}

BENCHMARK(BM_ShowQtx100000InView)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PickerTree100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
