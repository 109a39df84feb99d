// Feeds arbitrary chunk sequences to the reception slot. Input format: repeated
// [n][n bytes], n taken modulo 65 (an HID report carries at most 64 bytes), a
// truncated last chunk is fed as it is. Checks, after every chunk, that the receive
// buffer stays below one frame, and that every record has the class of its mode.

#include "MyDMM.h"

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

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MyDMM dmm;
    QObject::connect(&dmm, &MyDMM::updateLiveData, &check);
    QObject::connect(&dmm, &MyDMM::updateStoreData, &check);

    size_t at = 0;
    while (at < size) {
        const size_t n = data[at++] % 65;
        const size_t take = n < size - at ? n : size - at;
        if (take == 0) {
            dmm.slotSerialDeviceRead(nullptr, 0);
        } else {
            // A copy of exactly the chunk, so ASan sees any read past it.
            uint8_t *chunk = static_cast<uint8_t *>(std::malloc(take));
            std::memcpy(chunk, data + at, take);
            dmm.slotSerialDeviceRead(chunk, uint(take));
            std::free(chunk);
        }
        at += take;
        if (dmm.pendingByteCount() >= MyDMM::MaxFrameLength) {
            std::fprintf(stderr, "receive buffer holds %d bytes\n", dmm.pendingByteCount());
            std::abort();
        }
    }
    return 0;
}
