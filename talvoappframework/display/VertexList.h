#pragma once
#include "talvoappframework/display/D3DTLVertex.h"  // held by value in the inline store

namespace Talvo {

/// A growable vertex list that keeps up to 100 vertices inside the object,
/// so clipping a quad or triangle never touches the heap.
class VertexList {
public:
    VertexList();
    VertexList(const VertexList& other);
    VertexList& operator=(const VertexList& other);
    ~VertexList();

    /// Grows the storage to exactly n when it holds fewer; never shrinks.
    void reserve(int n);
    /// Doubles the storage when full: 100, 200, 400, …
    void push_back(const _D3DTLVERTEX& vertex);

    /// No range check.
    _D3DTLVERTEX& operator[](int i) { return mData[i]; }
    const _D3DTLVERTEX& operator[](int i) const { return mData[i]; }
    int size() const { return mCount; }
    /// Vertices the storage can hold before it must grow.
    int capacity() const { return mSlots; }
    /// Keeps the storage.
    void clear() { mCount = 0; }

private:
    static constexpr int kInlineSlots = 100;

    _D3DTLVERTEX mInlineStore[kInlineSlots];
    _D3DTLVERTEX* mData;  // mInlineStore, or an owned heap block
    int mCount;
    int mSlots;
};

} // namespace Talvo
