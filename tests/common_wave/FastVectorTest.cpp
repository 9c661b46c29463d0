/*
 * Pins down the storage behaviour of fast_vector and its non-owning view fast_vector_ref: when a
 * block is kept, when it is replaced and how large the new one is. The tests compare data() and
 * capacity() before and after an operation, and the contents through a copy in a std::vector.
 * Several cases pass a vector its own elements as the source, which goes wrong if the old block is
 * released or overwritten too soon.
 */
#include "common/fast_stl/fast_vector.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

using fast_stl::fast_vector;
using fast_stl::fast_vector_ref;

namespace {

// Takes the view type, yet T can be deduced from a fast_vector as well because that class derives
// from its view. The std::vector copy can be compared with a braced list and printed by gtest on
// failure.
template <typename T>
std::vector<T> Contents(const fast_vector_ref<T>& v)
{
    return std::vector<T>(v.begin(), v.end());
}

fast_vector<unsigned char> Bytes(std::initializer_list<unsigned char> list)
{
    return fast_vector<unsigned char>(list.begin(), list.end());
}

} // namespace

TEST(FastVector, GrowthIsExactAndCapacityNeverShrinks)
{
    fast_vector<double> v;
    EXPECT_EQ(v.capacity(), 0u);
    v.reserve(10);
    EXPECT_EQ(v.capacity(), 10u);
    EXPECT_EQ(v.size(), 0u);

    v.resize(3, 1.5);
    // The address is remembered to tell a kept block from a replaced one, which the contents alone
    // cannot show.
    const double* block = v.data();
    v.reserve(5); // smaller than the capacity: nothing happens
    EXPECT_EQ(v.capacity(), 10u);
    EXPECT_EQ(v.data(), block);

    v.resize(10, 2.0); // up to the capacity: same block
    EXPECT_EQ(v.data(), block);
    EXPECT_EQ(v.capacity(), 10u);
    v.resize(13, 3.0); // beyond: exactly the new size, contents kept
    EXPECT_EQ(v.capacity(), 13u);
    EXPECT_EQ(Contents(v), (std::vector<double>{1.5, 1.5, 1.5, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3}));

    v.resize(2, 9.0); // shrinking only moves the end
    EXPECT_EQ(v.capacity(), 13u);
    EXPECT_EQ(Contents(v), (std::vector<double>{1.5, 1.5}));
    v.resize(4, 7.0); // regrowing fills only the new elements
    EXPECT_EQ(Contents(v), (std::vector<double>{1.5, 1.5, 7, 7}));

    v.clear();
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.capacity(), 13u);
}

TEST(FastVector, LargeBlocksKeepTheirContentsAsTheyGrow)
{
    // Blocks from a few MiB on ask the system for large pages; growth, copies
    // and assignment must still carry every element.
    constexpr std::size_t mib = std::size_t{1} << 20;
    fast_vector<double> v;
    // At 8 bytes each, these sizes come to 512 KiB, about 4 MiB and about 24 MiB. The odd 3 and 5
    // elements keep the larger ones off round sizes.
    for (std::size_t n : {mib / 16, mib / 2 + 3, 3 * mib + 5}) {
        const std::size_t old = v.size();
        v.resize(n);
        // Each element holds its own index, so one lost or misplaced in a later growth is noticed.
        for (std::size_t i = old; i < n; ++i)
            v[i] = static_cast<double>(i);
    }
    fast_vector<double> copy(v);
    fast_vector<double> assigned;
    assigned.assign(v.begin(), v.end());
    for (const fast_vector<double>* w : {&v, &copy, &assigned}) {
        ASSERT_EQ(w->size(), 3 * mib + 5);
        // Sampling every 997th element keeps the check quick. The stride misses the last element,
        // so that one is checked on its own.
        for (std::size_t i = 0; i < w->size(); i += 997)
            ASSERT_EQ((*w)[i], static_cast<double>(i)) << i;
        EXPECT_EQ(w->back(), static_cast<double>(3 * mib + 4));
    }
}

TEST(FastVector, ResizeWithFillTakesAValueFromItself)
{
    fast_vector<double> v(1, 4.0);
    // The fill value is a reference into the block of capacity 1 that this call has to replace, so
    // it must be read before that block is freed.
    v.resize(3, v[0]); // the reallocation must not invalidate the fill value
    EXPECT_EQ(Contents(v), (std::vector<double>{4, 4, 4}));
}

TEST(FastVector, AssignReplacesAShortBlockByOneOfExactSize)
{
    const double a[] = {1, 2, 3, 4, 5};
    fast_vector<double> v;
    v.assign(a, a + 3);
    EXPECT_EQ(v.capacity(), 3u);
    v.assign(a, a + 5);
    EXPECT_EQ(v.capacity(), 5u);
    EXPECT_EQ(Contents(v), (std::vector<double>{1, 2, 3, 4, 5}));
    v.assign(a + 3, a + 5); // fits: block kept
    EXPECT_EQ(v.capacity(), 5u);
    EXPECT_EQ(Contents(v), (std::vector<double>{4, 5}));

    fast_vector<double> w(a, a + 5);
    // Source and destination overlap by all but one element, so the copy has to run from the front
    // or allow for overlap.
    w.assign(w.begin() + 1, w.end()); // a range of itself
    EXPECT_EQ(Contents(w), (std::vector<double>{2, 3, 4, 5}));
}

TEST(FastVector, InsertPlacesTheRangeWithOrWithoutReallocation)
{
    struct Case {
        const char* name;
        // 0 leaves the capacity at 3, so inserting two bytes needs a new block of exactly 5; 10
        // leaves room to insert in place.
        std::size_t reserve;
        std::size_t position;
        std::vector<unsigned char> expected;
        std::size_t capacity;
    };
    const Case cases[] = {
        {"append, exact growth", 0, 3, {1, 2, 3, 8, 9}, 5}, {"front, exact growth", 0, 0, {8, 9, 1, 2, 3}, 5},
        {"middle, exact growth", 0, 1, {1, 8, 9, 2, 3}, 5}, {"middle, in place", 10, 2, {1, 2, 8, 9, 3}, 10},
        {"append, in place", 10, 3, {1, 2, 3, 8, 9}, 10},
    };
    const unsigned char extra[] = {8, 9};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = Bytes({1, 2, 3});
        v.reserve(c.reserve);
        // The position is computed after the reserve, which may have moved the block and made
        // earlier iterators invalid.
        v.insert(v.begin() + c.position, extra, extra + 2);
        EXPECT_EQ(Contents(v), c.expected);
        EXPECT_EQ(v.capacity(), c.capacity);
    }
}

TEST(FastVector, InsertOfItsOwnBytes)
{
    // With 0 the four bytes fill the block and the insertion reallocates; with 16 it happens in
    // place.
    for (std::size_t reserve : {0u, 16u}) {
        SCOPED_TRACE(reserve);
        auto v = Bytes({1, 2, 3, 4});
        v.reserve(reserve);
        // The source bytes 3 and 4 sit at indexes 2 and 3. In place, opening a gap of two at index
        // 1 shifts them to 4 and 5, so reading the old positions afterwards would give wrong
        // bytes.
        v.insert(v.begin() + 1, v.begin() + 2, v.end()); // source moves while the gap opens
        EXPECT_EQ(Contents(v), (std::vector<unsigned char>{1, 3, 4, 2, 3, 4}));
    }
}

TEST(FastVector, PushBackDoublesFromSixteen)
{
    fast_vector<double> v;
    std::vector<std::size_t> capacities;
    for (int i = 0; i < 40; ++i) {
        v.push_back(i);
        // Records a capacity only when it changes. The first push allocates 16, the 17th doubles
        // that to 32 and the 33rd to 64.
        if (capacities.empty() || capacities.back() != v.capacity()) {
            capacities.push_back(v.capacity());
        }
    }
    EXPECT_EQ(capacities, (std::vector<std::size_t>{16, 32, 64}));
    EXPECT_EQ(v[39], 39.0);

    fast_vector<double> w(16, 1.0); // full: the pushed value lives in the old block
    w.push_back(w[0]);
    EXPECT_EQ(w.back(), 1.0);
}

TEST(FastVector, CopiesAreExactMovesAndSwapsTakeTheBlock)
{
    fast_vector<double> v;
    // Makes the capacity differ from the size, so the copies below show that they allocate for 3
    // elements and not for 100.
    v.reserve(100);
    v.resize(3, 2.0);
    fast_vector<double> copy(v);
    EXPECT_EQ(copy.capacity(), 3u);
    EXPECT_EQ(Contents(copy), Contents(v));
    fast_vector<double> assigned;
    assigned = v;
    EXPECT_EQ(assigned.capacity(), 3u);

    const double* block = v.data();
    // The move hands over the whole block with its spare capacity and leaves the source empty,
    // without a block of its own.
    fast_vector<double> moved(std::move(v));
    EXPECT_EQ(moved.data(), block);
    EXPECT_EQ(moved.capacity(), 100u);
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_TRUE(v.empty());

    fast_vector<double> other(2, 5.0);
    // The blocks change hands and no element is copied: the address first seen in v now belongs to
    // other.
    swap(moved, other);
    EXPECT_EQ(other.data(), block);
    EXPECT_EQ(Contents(moved), (std::vector<double>{5, 5}));
}

TEST(FastVector, OverflowingRequestsThrowAndLeaveTheVectorAsItWas)
{
    auto v = Bytes({1, 2, 3});
    const unsigned char* block = v.data();
    EXPECT_THROW(v.reserve(static_cast<std::size_t>(-1)), std::bad_alloc);
    fast_vector<double> d(2, 1.0);
    // One element more than the type allows has to be refused before anything is changed, so size
    // and capacity stay at 2.
    EXPECT_THROW(d.resize(fast_vector<double>::max_size() + 1), std::bad_alloc);
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(d.capacity(), 2u);

    EXPECT_EQ(v.data(), block);
    EXPECT_EQ(Contents(v), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(v.capacity(), 3u);
}

TEST(FastVector, RefViewsWithoutOwning)
{
    double data[] = {1, 2, 3};
    {
        fast_vector_ref<double> ref(data, data + 3);
        EXPECT_EQ(ref.size(), 3u);
        // Writes through to the array, as the view holds no copy of the elements.
        ref[1] = 5;
    }
    EXPECT_EQ(data[1], 5.0); // the view's destruction freed nothing

    fast_vector<unsigned char> owned = Bytes({4, 5});
    const fast_vector_ref<unsigned char>& view = owned; // a vector serves as its view
    EXPECT_EQ(Contents(view), (std::vector<unsigned char>{4, 5}));
}
