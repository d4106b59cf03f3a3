// Event chains: order, stop on false, no duplicates, ownership of copies.
#include <gtest/gtest.h>

#include <string>

#include "delegate.h"

using namespace SkinUI;

namespace {

// Collects one character per handler call, so a test can check which handlers ran and in what
// order.
struct Log {
    std::string calls;
};

struct Left {
    virtual ~Left() {}
    int pad = 0;
};

// A receiver with two bases, so its member pointers carry an adjustment.
struct Receiver : Left {
    explicit Receiver(char id, bool answer = true) : id(id), answer(answer) {}
    virtual ~Receiver() { ++destroyed; }
    bool OnA(void* param) { static_cast<Log*>(param)->calls += id; return answer; }
    // Logs the id shifted down by 32, which turns a lower-case id upper-case: 'c' (99) becomes 'C'
    // (67).
    bool OnB(void* param) { static_cast<Log*>(param)->calls += static_cast<char>(id - 32); return answer; }
    virtual bool OnVirtual(void* param) { static_cast<Log*>(param)->calls += 'v'; return answer; }
    char id;
    bool answer;
    // Shared by every Receiver, so a test that counts destructions resets it first.
    static int destroyed;
};
int Receiver::destroyed = 0;

struct Derived : Receiver {
    Derived() : Receiver('d') {}
    bool OnVirtual(void* param) override { static_cast<Log*>(param)->calls += 'D'; return true; }
};

}  // namespace

TEST(EventChainTest, OrderStopAndEmpty) {
    CEventChain empty;
    EXPECT_FALSE(empty.HasDelegates());
    Log log;
    // An empty chain calls nothing and still returns true.
    EXPECT_TRUE(empty(&log));

    Receiver a('a'), b('b', false), c('c');
    CEventChain chain;
    chain += MakeDelegate(&a, &Receiver::OnA);
    chain += MakeDelegate(&b, &Receiver::OnA);
    chain += MakeDelegate(&c, &Receiver::OnA);
    EXPECT_TRUE(chain.HasDelegates());
    // b answers false, so the chain stops there and returns false.
    EXPECT_FALSE(chain(&log));
    EXPECT_EQ(log.calls, "ab");  // the third is never called

    CEventChain allTrue;
    allTrue += MakeDelegate(&a, &Receiver::OnA);
    allTrue += MakeDelegate(&c, &Receiver::OnB);
    log.calls.clear();
    EXPECT_TRUE(allTrue(&log));
    EXPECT_EQ(log.calls, "aC");
}

TEST(EventChainTest, EqualityComparesReceiverAndWholeMemberPointer) {
    Receiver a('a'), b('b');
    CEventChain chain;
    chain += MakeDelegate(&a, &Receiver::OnA);
    chain += MakeDelegate(&a, &Receiver::OnA);  // same receiver and function
    EXPECT_EQ(chain.GetCount(), 1);
    chain += MakeDelegate(&a, &Receiver::OnB);  // other function
    chain += MakeDelegate(&b, &Receiver::OnA);  // other receiver
    chain += MakeDelegate(&a, &Receiver::OnVirtual);
    chain += MakeDelegate(&a, &Receiver::OnVirtual);
    // The second OnA and the second OnVirtual were dropped, leaving a.OnA, a.OnB, b.OnA and
    // a.OnVirtual.
    EXPECT_EQ(chain.GetCount(), 4);
    Log log;
    EXPECT_TRUE(chain(&log));
    EXPECT_EQ(log.calls, "aAbv");

    EXPECT_TRUE(MakeDelegate(&a, &Receiver::OnA) == MakeDelegate(&a, &Receiver::OnA));
    EXPECT_FALSE(MakeDelegate(&a, &Receiver::OnA) == MakeDelegate(&a, &Receiver::OnB));
}

TEST(EventChainTest, VirtualMemberDispatchesThroughReceiver) {
    Derived d;
    CEventChain chain;
    // The member pointer names Receiver's virtual, yet Derived's override runs and logs 'D'.
    chain += CDelegate<Derived, Receiver>(&d, &Receiver::OnVirtual);
    Log log;
    EXPECT_TRUE(chain(&log));
    EXPECT_EQ(log.calls, "D");
}

TEST(EventChainTest, ChainDeletesCopiesNotReceivers) {
    Receiver::destroyed = 0;
    {
        Receiver a('a');
        {
            CEventChain chain;
            CDelegate<Receiver, Receiver> own(&a, &Receiver::OnA);
            // The chain stores its own copy of own, so it does not depend on the local delegate.
            chain += own;
            chain += MakeDelegate(&a, &Receiver::OnB);
        }
        // Destroying the chain deleted its copies but not the receiver, which is still usable
        // below.
        EXPECT_EQ(Receiver::destroyed, 0);
        Log log;
        EXPECT_TRUE(a.OnA(&log));
    }
    // The count reaches 1 only when a leaves its scope.
    EXPECT_EQ(Receiver::destroyed, 1);
}
