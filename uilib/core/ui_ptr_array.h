#pragma once
// Growable array of untyped pointers. The array owns its slot block only,
// never the objects the pointers designate.

namespace SkinUI {

class UiPtrArray {
public:
    explicit UiPtrArray(int initialCapacity = 0);
    UiPtrArray(const UiPtrArray& source);
    ~UiPtrArray();
    UiPtrArray& operator=(const UiPtrArray&) = delete;

    void Empty();
    // Drops the old slots and allocates count zero-filled ones (count 0 or
    // less leaves the array empty); false when the allocation fails.
    bool Resize(int count);
    bool IsEmpty() const { return m_nCount == 0; }
    // Adds at the end; false (array unchanged) when the block cannot grow.
    bool Add(void* item);
    // index == count is an Add; index outside 0..count gives false.
    bool InsertAt(int index, void* item);
    bool Remove(int index);
    int Find(void* item) const;
    // Null for an index outside 0..count-1.
    void* GetAt(int index) const;
    // Unchecked: for loops already bounded by the count.
    void* operator[](int index) const { return m_ppVoid[index]; }
    int GetSize() const { return m_nCount; }
    int GetCapacity() const { return m_nAllocated; }
    void** GetData() const { return m_ppVoid; }

private:
    bool GrowFor(int count);

    void** m_ppVoid;
    int m_nCount;
    int m_nAllocated;
};

}  // namespace SkinUI
