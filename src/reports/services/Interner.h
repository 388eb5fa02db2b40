#pragma once
#include <QByteArrayView>
#include <QString>
#include <QVector>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Hands out one shared QString per distinct UTF-8 text read from the database, with a
// small index per distinct text. The reports read partner codes, names, types and
// dates that repeat over hundreds of thousands of rows; interning them converts each
// distinct text once and lets the rows share it. An open-addressing table keeps the
// look-up of a text already seen to one hash and one comparison, mostly: a slot holds
// part of its text's hash, so that other texts are passed over without reading them,
// and the texts' bytes lie one after another in one buffer. The text interned last is
// tried before any hash.
class Interner {
public:
    Interner() : m_slots(64) {}

    // The index of the text, adding it when it is new (indexes count from 0). The
    // text is only looked at; it is copied when it is new.
    int intern(QByteArrayView utf8)
    {
        // Neighbouring rows often repeat a text (the lines of one document): the text
        // interned last is compared first.
        if (m_last >= 0) {
            const Entry &e = m_entries[size_t(m_last)];
            if (e.length == utf8.size() && std::memcmp(m_bytes.data() + e.at, utf8.data(), size_t(e.length)) == 0)
                return m_last;
        }
        const size_t hash = std::hash<std::string_view>{}(std::string_view(utf8.data(), size_t(utf8.size())));
        const quint32 tag = quint32(hash >> 32);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (slot.index < 0)
                return add(utf8, hash, i);
            if (slot.tag != tag)
                continue;
            const Entry &e = m_entries[size_t(slot.index)];
            if (e.length == utf8.size() && std::memcmp(m_bytes.data() + e.at, utf8.data(), size_t(e.length)) == 0)
                return m_last = slot.index;
        }
    }
    const QString &at(int index) const { return m_strings[index]; }
    // The UTF-8 bytes of a text (valid until the next text is added).
    QByteArrayView bytes(int index) const
    {
        const Entry &e = m_entries[size_t(index)];
        return QByteArrayView(m_bytes.data() + e.at, e.length);
    }
    const QVector<QString> &strings() const { return m_strings; }
    int size() const { return int(m_strings.size()); }

private:
    struct Slot {
        quint32 tag = 0;  // the high half of the text's hash
        int index = -1;   // the entry; -1 for a free slot
    };
    struct Entry {
        size_t hash;
        size_t at;        // where its bytes start in m_bytes
        qsizetype length;
    };

    int add(QByteArrayView utf8, size_t hash, size_t slot)
    {
        const int index = int(m_entries.size());
        m_entries.push_back(Entry{hash, m_bytes.size(), utf8.size()});
        m_bytes.append(utf8.data(), size_t(utf8.size()));
        m_strings.append(QString::fromUtf8(utf8));
        m_slots[slot] = Slot{quint32(hash >> 32), index};
        m_last = index;
        if (m_entries.size() * 2 > m_slots.size()) // keep the table at most half full
            grow();
        return index;
    }

    void grow()
    {
        std::vector<Slot> table(m_slots.size() * 2);
        const size_t mask = table.size() - 1;
        for (size_t e = 0; e < m_entries.size(); ++e) {
            size_t i = m_entries[e].hash & mask;
            while (table[i].index >= 0)
                i = (i + 1) & mask;
            table[i] = Slot{quint32(m_entries[e].hash >> 32), int(e)};
        }
        m_slots.swap(table);
    }

    std::vector<Slot> m_slots; // a power of two long
    std::vector<Entry> m_entries;
    std::string m_bytes;       // the texts' bytes, one after another
    QVector<QString> m_strings;
    int m_last = -1;           // the entry interned last
};
