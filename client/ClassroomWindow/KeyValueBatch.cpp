/*
 * Collects key operations in a list and merges repeated writes through a hash from key to list
 * index. Those indexes must stay valid, so entries in the middle are blanked, not removed, and
 * take() filters them out.
 */
#include "KeyValueBatch.h"

#include "ZontraTypes.h"

namespace LS {

bool KeyValueBatch::add(bool deletion, uint key, const QByteArray &data)
{
    // Read first, because dropWrite() may empty the list before the new operation is added.
    const bool wasEmpty = m_operations.isEmpty();
    const auto pending = m_writes.find(key);
    if (!deletion) {
        if (pending != m_writes.end()) {
            if (*pending >= m_afterDeletion) {
                m_operations[*pending].data = data;
                return wasEmpty;
            }
            // For set 5, delete 7, set 5 the first write is at 0 and m_afterDeletion is 2, so
            // index 0 is blanked and the value goes to index 2.
            dropWrite(*pending);
        }
        m_writes.insert(key, m_operations.size());
        m_operations.append({uint(Zontra::KV_SET), key, data});
        return wasEmpty;
    }
    if (pending != m_writes.end()) {
        dropWrite(*pending);
        m_writes.erase(pending);
    }
    m_operations.append({uint(Zontra::KV_DELETE), key, QByteArray()});
    m_afterDeletion = m_operations.size();
    return wasEmpty;
}

void KeyValueBatch::dropWrite(int index)
{
    // No stored index lies behind the last entry, so it can really go.
    if (index == m_operations.size() - 1) {
        m_operations.removeLast();
        return;
    }
    m_operations[index] = Operation();
}

QVector<KeyValueBatch::Operation> KeyValueBatch::take()
{
    QVector<Operation> operations;
    operations.reserve(m_operations.size());
    for (Operation &operation : m_operations) {
        if (operation.op != 0)
            operations.append(std::move(operation));
    }
    m_operations.clear();
    m_writes.clear();
    m_afterDeletion = 0;
    return operations;
}

} // namespace LS
