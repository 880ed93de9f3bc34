/*
 * Holds vertices in the inline array until more room is asked for, then in one heap block; mData
 * points at whichever is in use, and comparing it with mInlineStore tells whether there is a block
 * to delete.
 */
#include "talvoappframework/display/VertexList.h"

#include <algorithm>

namespace Talvo {

VertexList::VertexList() : mData(mInlineStore), mCount(0), mSlots(kInlineSlots)
{
}

VertexList::VertexList(const VertexList& other) : mData(mInlineStore), mCount(0), mSlots(kInlineSlots)
{
    // mCount is still 0 here, so reserve has nothing to carry over and only makes room for the
    // copy.
    reserve(other.mCount);
    std::copy(other.mData, other.mData + other.mCount, mData);
    mCount = other.mCount;
}

VertexList& VertexList::operator=(const VertexList& other)
{
    if (this == &other)
        return *this;
    reserve(other.mCount);
    mCount = other.mCount;
    std::copy(other.mData, other.mData + other.mCount, mData);
    return *this;
}

VertexList::~VertexList()
{
    if (mData != mInlineStore)
        delete[] mData;
}

void VertexList::reserve(int n)
{
    if (mSlots >= n)
        return;
    _D3DTLVERTEX* block = new _D3DTLVERTEX[n];
    std::copy(mData, mData + mCount, block);
    if (mData != mInlineStore)
        delete[] mData;
    mData = block;
    mSlots = n;
}

void VertexList::push_back(const _D3DTLVERTEX& vertex)
{
    if (mCount == mSlots)
        reserve(2 * mSlots);
    mData[mCount] = vertex;
    ++mCount;
}

} // namespace Talvo
