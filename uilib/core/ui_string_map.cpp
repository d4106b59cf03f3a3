/*
 * Implements the chained hash map: each bucket holds a doubly linked list of heap nodes, each
 * owning a UiString copy of its key. Find, Insert and Set go through FindNode, which hashes the
 * key, walks the chain and may move the hit to the chain head. Remove and RemoveValue unlink nodes
 * through their prev and next links and keep m_nCount in step.
 */
#include "ui_string_map.h"

#include <cstdlib>
#include <cwchar>

namespace SkinUI {

unsigned int UiStringMap::HashKey(const wchar_t* key) {
    unsigned int h = 0;
    if (!key) return 0;
    // Units are folded from the last to the first: for L"ab", h = 98, then 98*33 + 97 = 3331. A
    // null or empty key hashes to 0.
    for (size_t i = wcslen(key); i > 0; --i)
        h = h * 33u + static_cast<unsigned short>(key[i - 1]);
    return h;
}

UiStringMap::UiStringMap(int bucketCount) : m_aT(nullptr), m_nBuckets(0), m_nCount(0) {
    if (bucketCount < 16) bucketCount = 16;
    Resize(bucketCount);
}

UiStringMap::~UiStringMap() { FreeAll(); }

void UiStringMap::FreeAll() {
    for (int i = 0; i < m_nBuckets; ++i) {
        Node* node = m_aT[i];
        while (node) {
            Node* next = node->next;
            delete node;
            node = next;
        }
    }
    // Resetting the fields leaves a map without buckets, in which Insert fails and Find returns
    // null until Resize allocates again.
    delete[] m_aT;
    m_aT = nullptr;
    m_nBuckets = 0;
    m_nCount = 0;
}

void UiStringMap::Resize(int bucketCount) {
    FreeAll();
    if (bucketCount <= 0) return;
    m_aT = new Node*[bucketCount]();
    m_nBuckets = bucketCount;
}

// Keeps the bucket count while dropping every node.
void UiStringMap::RemoveAll() { Resize(m_nBuckets); }

UiStringMap::Node* UiStringMap::FindNode(const wchar_t* key, bool optimize) const {
    if (m_nBuckets == 0 || m_nCount == 0 || !key) return nullptr;
    unsigned int slot = HashKey(key) % static_cast<unsigned int>(m_nBuckets);
    for (Node* node = m_aT[slot]; node; node = node->next) {
        if (node->key.Compare(key) != 0) continue;
        // A hit that is not the bucket head always has a prev node, so the unlink below needs no
        // head check.
        if (optimize && node != m_aT[slot]) {
            // Move to front: frequently used names stay at the bucket head.
            node->prev->next = node->next;
            if (node->next) node->next->prev = node->prev;
            node->prev = nullptr;
            node->next = m_aT[slot];
            m_aT[slot]->prev = node;
            m_aT[slot] = node;
        }
        return node;
    }
    return nullptr;
}

void* UiStringMap::Find(const wchar_t* key, bool optimize) const {
    Node* node = FindNode(key, optimize);
    return node ? node->value : nullptr;
}

bool UiStringMap::Insert(const wchar_t* key, void* value) {
    if (m_nBuckets == 0 || !key) return false;
    // A duplicate key is refused rather than overwritten; this look-up may also reorder the
    // bucket.
    if (FindNode(key, true)) return false;
    unsigned int slot = HashKey(key) % static_cast<unsigned int>(m_nBuckets);
    Node* node = new Node{UiString(key), value, nullptr, m_aT[slot]};
    if (m_aT[slot]) m_aT[slot]->prev = node;
    m_aT[slot] = node;
    ++m_nCount;
    return true;
}

void* UiStringMap::Set(const wchar_t* key, void* value) {
    if (m_nBuckets == 0) return value;
    Node* node = FindNode(key, true);
    if (node) {
        void* old = node->value;
        node->value = value;
        return old;
    }
    Insert(key, value);
    return nullptr;
}

bool UiStringMap::Remove(const wchar_t* key) {
    if (m_nBuckets == 0 || m_nCount == 0 || !key) return false;
    unsigned int slot = HashKey(key) % static_cast<unsigned int>(m_nBuckets);
    for (Node* node = m_aT[slot]; node; node = node->next) {
        if (node->key.Compare(key) != 0) continue;
        if (node->prev) node->prev->next = node->next;
        else m_aT[slot] = node->next;
        if (node->next) node->next->prev = node->prev;
        delete node;
        --m_nCount;
        return true;
    }
    return false;
}

int UiStringMap::RemoveValue(const void* value) {
    int removed = 0;
    for (int bucket = 0; bucket < m_nBuckets; ++bucket) {
        Node* node = m_aT[bucket];
        while (node) {
            // Next is saved before the node may be deleted.
            Node* next = node->next;
            if (node->value == value) {
                if (node->prev) node->prev->next = node->next;
                else m_aT[bucket] = node->next;
                if (node->next) node->next->prev = node->prev;
                delete node;
                --m_nCount;
                ++removed;
            }
            node = next;
        }
    }
    return removed;
}

const wchar_t* UiStringMap::GetAt(int index) const {
    if (m_nBuckets == 0 || m_nCount == 0 || index < 0) return nullptr;
    int seen = 0;
    // Each call walks from the start, so visiting all n keys by index costs on the order of n
    // squared steps.
    for (int bucket = m_nBuckets - 1; bucket >= 0; --bucket) {
        for (Node* node = m_aT[bucket]; node; node = node->next) {
            if (seen == index) return node->key.GetData();
            ++seen;
        }
    }
    return nullptr;
}

}  // namespace SkinUI
