#pragma once

#include "DMMData.h"
#include "RecordReader.h"

#include <QObject>
#include <QSharedPointer>
#include <QVector>

#include <memory>

// Where a table model reads back the records of its keyed rows, so that a row costs its
// key rather than its record. A key is the source's own name for one record (never 0);
// the model only asks whether it can be read back yet and reads rows a page at a time.
class RecordSource : public QObject
{
    Q_OBJECT
public:
    enum class KeyState {
        Waiting, // not readable yet: the model keeps the record itself
        Kept,    // readable with fetch
        Lost,    // will never be readable: the model keeps the record for good
    };

    explicit RecordSource(QObject *parent = nullptr) : QObject(parent) {}

    virtual KeyState state(quint64 key) const = 0;
    // The records of the keys in their order; null for a key that cannot be read now
    // (a store closed, a session deleted). One call per page of rows: make it cheap.
    virtual QVector<QSharedPointer<DMMData>> fetch(const QVector<quint64> &keys) = 0;
    // A reader of the same keys for another thread, made on this one; null when the records
    // can only be read here (fetch then, on this thread).
    virtual std::unique_ptr<RecordReader> reader() const { return nullptr; }

Q_SIGNALS:
    // Some keys changed from Waiting to Kept or Lost.
    void keysSettled();
    // The keys in [first, last] are about to become unreadable (their session is being
    // deleted): a model that shows them reads them now and keeps them.
    void keysAboutToGo(quint64 first, quint64 last);
};
