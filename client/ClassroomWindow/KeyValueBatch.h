#pragma once

#include <QByteArray>
#include <QHash>
#include <QVector>

namespace LS {

// The room's key operations that arrived since the classroom last applied them. Anybody
// can write a key over and over, so a key keeps only its latest value: a rewrite takes
// the place of the key's pending write, unless a deletion has come since, in which case
// the key's value moves behind that deletion. A deletion stays where it came and drops
// the key's pending write. What is applied is therefore what the room held at the end,
// in the order in which it came, with each write applied once.
class KeyValueBatch
{
public:
    struct Operation
    {
        uint op = 0;
        uint key = 0;
        QByteArray data;
    };

    // Adds a set (`deletion` false, with the value) or a deletion of `key`. Returns
    // whether the batch was empty before, so that the caller arranges to take it.
    bool add(bool deletion, uint key, const QByteArray &data);
    // The operations to apply, in order; the batch is empty afterwards.
    QVector<Operation> take();
    bool isEmpty() const { return m_operations.isEmpty(); }

private:
    void dropWrite(int index);

    // A write that a later operation made void stays as a hole (op 0) until take().
    QVector<Operation> m_operations;
    // The index of each key's pending write.
    QHash<uint, int> m_writes;
    // The first index after the last deletion: a key's write before it is not moved.
    int m_afterDeletion = 0;
};

} // namespace LS
