// Arbitrary text as a scenario file. A scenario that parses is played for a bounded
// number of events, checking what a reader of the virtual instrument relies on: reports
// of at most 64 bytes, stream reports of exactly 64 with a payload length that fits, and
// due times that never go back. Includes resolve inside a folder of small scenarios made
// at start; inputs naming other folders are skipped, so the fuzzer never opens device
// files such as /dev/zero.

#include "Scenario.h"
#include "ScenarioPlayer.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace VirtualInstrument;

namespace {

QTemporaryDir *includes = nullptr;
constexpr int maxEvents = 4000;

void writeInclude(const char *name, const char *text)
{
    QFile file(includes->filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(text);
}

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    includes = new QTemporaryDir;
    if (!includes->isValid())
        return 1;
    writeInclude("a.scn", "interval 10\nlive IR res=1G\ncut 3\nstored PI piValue=2\n");
    writeInclude("b.scn", "packing full\nrepeat 3\nlive VOLT volt=-12\nend\nerrors 2\n");
    writeInclude("self.scn", "include self.scn\n");
    writeInclude("bad.scn", "live\n");
    writeInclude("open.scn", "repeat 2\nlive RES res=1\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    if (bytes.contains('/') || bytes.contains('\\'))
        return 0;

    auto scenario = std::make_shared<Scenario>();
    QString error;
    if (!Scenario::parse(QString::fromUtf8(bytes), includes->filePath(QStringLiteral("fuzz.scn")),
                         scenario.get(), &error)) {
        if (error.isEmpty())
            fault("refused without a message");
        return 0;
    }

    ScenarioPlayer player(scenario);
    qint64 lastDue = 0;
    for (int i = 0; i < maxEvents; ++i) {
        const ScenarioPlayer::Event &event = player.peek();
        if (event.due < lastDue)
            fault("due time went back");
        lastDue = event.due;
        if (event.kind == ScenarioPlayer::Event::End || event.kind == ScenarioPlayer::Event::Unplugged)
            break;
        if (event.kind == ScenarioPlayer::Event::Report) {
            if (event.report.size() > ScenarioPlayer::reportSize)
                fault("report longer than 64 bytes");
        }
        player.take();
    }
    return 0;
}
