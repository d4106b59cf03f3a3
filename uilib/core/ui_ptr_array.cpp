/*
 * Growable array of untyped pointers in one malloc block, with m_nCount items used out of
 * m_nAllocated slots. Add and InsertAt grow through GrowFor, Remove shifts later items down, and
 * the array never frees what its pointers point to.
 */
#include "ui_ptr_array.h"

#include <cstdlib>
#include <cstring>

namespace SkinUI {

UiPtrArray::UiPtrArray(int initialCapacity)
    : m_ppVoid(nullptr), m_nCount(0), m_nAllocated(0) {
    if (initialCapacity > 0) {
        m_ppVoid = static_cast<void**>(malloc(static_cast<size_t>(initialCapacity) * sizeof(void*)));
        if (m_ppVoid) m_nAllocated = initialCapacity;
    }
}

UiPtrArray::UiPtrArray(const UiPtrArray& source)
    : m_ppVoid(nullptr), m_nCount(0), m_nAllocated(0) {
    // Items are copied one by one, so the copy's capacity follows the growth rule rather than the
    // source's.
    for (int i = 0; i < source.GetSize(); ++i) Add(source.m_ppVoid[i]);
}

UiPtrArray::~UiPtrArray() { free(m_ppVoid); }

void UiPtrArray::Empty() {
    free(m_ppVoid);
    m_ppVoid = nullptr;
    m_nCount = 0;
    m_nAllocated = 0;
}

// Discards every item and gives count null slots. A count of zero or less leaves the array empty.
bool UiPtrArray::Resize(int count) {
    Empty();
    if (count <= 0) return true;
    m_ppVoid = static_cast<void**>(calloc(static_cast<size_t>(count), sizeof(void*)));
    if (!m_ppVoid) return false;
    m_nCount = count;
    m_nAllocated = count;
    return true;
}

// Keeps one free slot after the item count reaches newCount: the capacity
// doubles (11 for an empty array) when the count would reach it.
bool UiPtrArray::GrowFor(int newCount) {
    if (newCount < m_nAllocated) return true;
    int capacity = m_nAllocated == 0 ? 11 : m_nAllocated * 2;
    // If realloc fails it leaves the old block in place, so the array stays intact and the caller
    // gets false.
    void* block = realloc(m_ppVoid, static_cast<size_t>(capacity) * sizeof(void*));
    if (!block) return false;
    m_ppVoid = static_cast<void**>(block);
    m_nAllocated = capacity;
    return true;
}

bool UiPtrArray::Add(void* item) {
    if (!GrowFor(m_nCount + 1)) return false;
    m_ppVoid[m_nCount++] = item;
    return true;
}

bool UiPtrArray::InsertAt(int index, void* item) {
    // Index equal to the count appends, and an index past the count is rejected.
    if (index == m_nCount) return Add(item);
    if (index < 0 || index > m_nCount) return false;
    if (!GrowFor(m_nCount + 1)) return false;
    memmove(&m_ppVoid[index + 1], &m_ppVoid[index],
            static_cast<size_t>(m_nCount - index) * sizeof(void*));
    m_ppVoid[index] = item;
    ++m_nCount;
    return true;
}

// The block is never shrunk, so capacity stays at its highest.
bool UiPtrArray::Remove(int index) {
    if (index < 0 || index >= m_nCount) return false;
    --m_nCount;
    if (index < m_nCount)
        memmove(&m_ppVoid[index], &m_ppVoid[index + 1],
                static_cast<size_t>(m_nCount - index) * sizeof(void*));
    return true;
}

int UiPtrArray::Find(void* item) const {
    for (int i = 0; i < m_nCount; ++i)
        if (m_ppVoid[i] == item) return i;
    return -1;
}

void* UiPtrArray::GetAt(int index) const {
    // An out-of-range index gives null, which looks the same as a stored null.
    if (index < 0 || index >= m_nCount) return nullptr;
    return m_ppVoid[index];
}

}  // namespace SkinUI
