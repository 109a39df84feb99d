#pragma once

#include "RecordSource.h"
#include "SessionReplayer.h"

class SessionStore;

// Table rows read back from the session store: a key names one frame (its session and
// seq), and its record is the frame decoded again, exactly as the link decoded it.
class StoreRecordSource : public RecordSource
{
    Q_OBJECT
public:
    explicit StoreRecordSource(SessionStore *store, QObject *parent = nullptr);

    // Sessions below 2^23, seq numbers below 2^40 (a frame a millisecond for 34 years).
    static quint64 keyOf(qint64 sessionId, qint64 seq);
    static qint64 sessionOf(quint64 key) { return qint64(key >> SeqBits); }
    static qint64 seqOf(quint64 key) { return qint64(key & ((quint64(1) << SeqBits) - 1)); }

    KeyState state(quint64 key) const override;
    QVector<QSharedPointer<DMMData>> fetch(const QVector<quint64> &keys) override;
    // A reader on a connection of its own to the store's file; null when there is none.
    std::unique_ptr<RecordReader> reader() const override;

    // Whether count frames spread over span seq numbers are read as one span rather than
    // one by one.
    static bool readsSpan(qint64 span, int count) { return span <= 2 * qint64(count) + PageSlack; }
    // The records of seqs[0..] decoded into out[begin..] from frames sorted by seq; a seq
    // without its frame leaves its record null.
    static void decodeInto(const QVector<StoredFrame> &frames, const QVector<qint64> &seqs, int begin,
                           SessionReplayer &decoder, QVector<QSharedPointer<DMMData>> &out);

private:
    static constexpr int SeqBits = 40;
    // Frames of other modes a span may hold before the seq numbers are asked one by one.
    static constexpr int PageSlack = 64;

    // The keys [begin, end) of one session, read with one query.
    void fetchSession(const QVector<quint64> &keys, int begin, int end, QVector<QSharedPointer<DMMData>> &out);

    SessionStore *m_store;
    SessionReplayer m_decoder;
};
