// Feeds arbitrary chunk sequences to the reassembler and decodes every frame it cuts
// out, as the link does. Input format: repeated [n][n bytes], n taken modulo 65 (an HID
// report carries at most 64 bytes), a truncated last chunk is fed as it is; n = 0 stands
// for the link giving up a stalled partial frame. Checks, after every step, that the
// receive buffer stays below one frame, that every frame is checked and within the
// limit, and that every record has the class of its mode.

#include "FrameChecksum.h"
#include "FrameDecoder.h"
#include "FrameReassembler.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <typeinfo>

namespace {

bool classMatchesMode(const DMMData &r)
{
    switch (r.mode) {
    case DMMData::dmIR: return typeid(r) == typeid(DMMDataIR);
    case DMMData::dmTime: return typeid(r) == typeid(DMMDataTime);
    case DMMData::dmPI: return typeid(r) == typeid(DMMDataPI);
    case DMMData::dmDAR: return typeid(r) == typeid(DMMDataDAR);
    case DMMData::dmCOMP: return typeid(r) == typeid(DMMDataCOMP);
    case DMMData::dmCAP: return typeid(r) == typeid(DMMDataCAP);
    case DMMData::dmVOLT: return typeid(r) == typeid(DMMDataVOLT);
    case DMMData::dmRES: return typeid(r) == typeid(DMMDataRES);
    }
    return false;
}

// Shows every box as a view would, so the text and repair paths run too.
size_t show(DMMData &r)
{
    size_t n = 0;
    if (auto *ir = dynamic_cast<DMMDataIR *>(&r))
        n += ir->res.toString().size() + ir->lc.toString().size() + ir->vset.toString().size() +
             ir->vout.toString().size() + ir->dar.toString().size() + ir->pi.toString().size() +
             TimeBox::convertString(ir->irTime).size();
    if (auto *pd = dynamic_cast<DMMDataPIDAR *>(&r))
        n += pd->res2.toString().size() + TimeBox::convertString(pd->testTime).size() +
             TimeBox::convertString(pd->timeSet2).size();
    if (auto *pi = dynamic_cast<DMMDataPI *>(&r))
        n += pi->piValue.toString().size();
    if (auto *dar = dynamic_cast<DMMDataDAR *>(&r))
        n += dar->darValue.toString().size();
    if (auto *c = dynamic_cast<DMMDataCOMP *>(&r))
        n += c->resComp.toString().size();
    if (auto *c = dynamic_cast<DMMDataCAP *>(&r))
        n += c->cap.toString().size() + c->vset.toString().size();
    if (auto *v = dynamic_cast<DMMDataVOLT *>(&r))
        n += v->volt.toString().size() + v->acdc.size();
    if (auto *res = dynamic_cast<DMMDataRES *>(&r))
        n += res->res.toString().size();
    return n;
}

void check(const QSharedPointer<DMMData> &record)
{
    if (!record || !classMatchesMode(*record) || !record->dateTime.isValid()) {
        std::fprintf(stderr, "record of the wrong class or without a time\n");
        std::abort();
    }
    if (show(*record) == 0)
        std::abort(); // every record shows at least one box with its separating space
}

} // namespace

void checkFrame(const QByteArray &frame)
{
    const int n = frame.size();
    const bool headed = n >= FrameReassembler::HeaderAndLength && uchar(frame[0]) == 0xAB &&
                        uchar(frame[1]) == 0xCD &&
                        ((uchar(frame[2]) << 8) | uchar(frame[3])) + 4 == n;
    if (!headed || n > FrameReassembler::MaxFrameLength) {
        std::fprintf(stderr, "frame of %d bytes with a wrong header or length\n", n);
        std::abort();
    }
    if (n >= 6 && FrameChecksum::sum(frame.constData() + 4, n - 6) !=
                      ((uchar(frame[n - 2]) << 8) | uchar(frame[n - 1]))) {
        std::fprintf(stderr, "frame with a wrong checksum\n");
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FrameReassembler reassembler;
    const QDateTime stamp = QDateTime::currentDateTime();
    QByteArray frame;

    size_t at = 0;
    while (at < size) {
        const size_t n = data[at++] % 65;
        const size_t take = n < size - at ? n : size - at;
        if (take == 0) {
            reassembler.dropPartialFrame();
        } else {
            // A copy of exactly the chunk, so ASan sees any read past it.
            char *chunk = static_cast<char *>(std::malloc(take));
            std::memcpy(chunk, data + at, take);
            reassembler.append(chunk, int(take));
            std::free(chunk);
        }
        at += take;
        while (reassembler.takeFrame(frame)) {
            checkFrame(frame);
            if (const QSharedPointer<DMMData> record = FrameDecoder::decode(frame, stamp))
                check(record);
        }
        if (reassembler.pendingByteCount() >= FrameReassembler::MaxFrameLength) {
            std::fprintf(stderr, "receive buffer holds %d bytes\n", reassembler.pendingByteCount());
            std::abort();
        }
    }
    return 0;
}
