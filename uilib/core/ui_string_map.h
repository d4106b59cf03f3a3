#pragma once
// String-keyed hash map from names to untyped pointers. Keys are compared
// ordinally (case matters); the map owns its nodes and key copies, never the
// values. Look-ups may move the found node to the head of its bucket, so the
// order seen through GetAt changes: callers use it only to visit every node.
#include "ui_string.h"

namespace SkinUI {

class UiStringMap {
public:
    explicit UiStringMap(int bucketCount = 83);
    ~UiStringMap();
    UiStringMap(const UiStringMap&) = delete;
    UiStringMap& operator=(const UiStringMap&) = delete;

    // Frees every node and the buckets, then allocates count empty buckets
    // (none for count <= 0).
    void Resize(int bucketCount = 83);
    void RemoveAll();
    void* Find(const wchar_t* key, bool optimize = true) const;
    // False when there are no buckets or the key is present already.
    bool Insert(const wchar_t* key, void* value);
    // Returns the replaced value, null for a new key, or the given value
    // itself when there are no buckets (nothing stored).
    void* Set(const wchar_t* key, void* value);
    bool Remove(const wchar_t* key);
    // Removes every node holding this value, whatever its key; returns how
    // many went.
    int RemoveValue(const void* value);
    int GetSize() const { return m_nCount; }
    int GetBucketCount() const { return m_nBuckets; }
    // Key of the index-th node (buckets from the last down, each from its
    // head); null when out of range.
    const wchar_t* GetAt(int index) const;
    const wchar_t* operator[](int index) const { return GetAt(index); }

    static unsigned int HashKey(const wchar_t* key);

private:
    struct Node {
        UiString key;
        void* value;
        Node* prev;
        Node* next;
    };

    void FreeAll();
    Node* FindNode(const wchar_t* key, bool optimize) const;

    Node** m_aT;
    int m_nBuckets;
    int m_nCount;
};

}  // namespace SkinUI
