#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>
#include <cstring>
#include <string_view>
#include <vector>

// Hands out one shared QString per distinct UTF-8 text read from the database, with a
// small index per distinct text. The reports read partner codes, names, types and
// dates that repeat over hundreds of thousands of rows; interning them converts each
// distinct text once and lets the rows share it. An open-addressing table keeps the
// look-up of a text already seen to one hash and one comparison, mostly.
class Interner {
public:
    Interner() : m_slots(64, -1) {}

    // The index of the text, adding it when it is new (indexes count from 0). The
    // text is only looked at; it is copied when it is new.
    int intern(QByteArrayView utf8)
    {
        const size_t hash = std::hash<std::string_view>{}(std::string_view(utf8.data(), size_t(utf8.size())));
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const int index = m_slots[i];
            if (index < 0)
                return add(utf8, hash, i);
            const Entry &e = m_entries[size_t(index)];
            if (e.hash == hash && e.bytes.size() == utf8.size()
                && std::memcmp(e.bytes.constData(), utf8.data(), size_t(utf8.size())) == 0)
                return index;
        }
    }
    const QString &at(int index) const { return m_strings[index]; }
    const QVector<QString> &strings() const { return m_strings; }
    int size() const { return int(m_strings.size()); }

private:
    struct Entry {
        size_t hash;
        QByteArray bytes;
    };

    int add(QByteArrayView utf8, size_t hash, size_t slot)
    {
        const int index = int(m_entries.size());
        m_entries.push_back(Entry{hash, QByteArray(utf8.data(), utf8.size())});
        m_strings.append(QString::fromUtf8(utf8));
        m_slots[slot] = index;
        if (m_entries.size() * 2 > m_slots.size()) // keep the table at most half full
            grow();
        return index;
    }

    void grow()
    {
        std::vector<int> table(m_slots.size() * 2, -1);
        const size_t mask = table.size() - 1;
        for (size_t e = 0; e < m_entries.size(); ++e) {
            size_t i = m_entries[e].hash & mask;
            while (table[i] >= 0)
                i = (i + 1) & mask;
            table[i] = int(e);
        }
        m_slots.swap(table);
    }

    std::vector<int> m_slots; // entry index per slot, -1 for a free slot; a power of two long
    std::vector<Entry> m_entries;
    QVector<QString> m_strings;
};
