#pragma once
// Event delegates: a delegate binds a receiver object to one of its member
// functions taking one untyped argument and returning bool; an event chain
// calls its delegates in the order they were added until one says false.
#include "ui_ptr_array.h"

namespace SkinUI {

class CDelegateBase {
public:
    CDelegateBase(void* object, const void* function);
    CDelegateBase(const CDelegateBase& other);
    virtual ~CDelegateBase() {}
    CDelegateBase& operator=(const CDelegateBase&) = delete;

    virtual CDelegateBase* Copy() const = 0;
    virtual bool Invoke(void* param) = 0;

    bool Equals(const CDelegateBase& other) const;
    bool operator==(const CDelegateBase& other) const { return Equals(other); }
    bool operator()(void* param) { return Invoke(param); }

    void* GetObject() const { return m_pObject; }
    const void* GetFunction() const { return m_pFn; }

protected:
    // Called only when receiver and function identity already agree, which
    // for typed delegates means the same concrete type: compares the bound
    // function itself.
    virtual bool IsSameFunction(const CDelegateBase& other) const { return true; }

private:
    void* m_pObject;
    const void* m_pFn;
};

// The function identity of a typed delegate is a tag unique to the pair of
// classes; the member pointer itself is stored typed and compared whole, so
// nothing depends on how the compiler lays a member pointer out.
template <class O, class T>
class CDelegate : public CDelegateBase {
public:
    typedef bool (T::*Fn)(void*);

    CDelegate(O* object, Fn function) : CDelegateBase(object, TypeTag()), m_pObj(object), m_pFn(function) {}
    CDelegate(const CDelegate& other) : CDelegateBase(other), m_pObj(other.m_pObj), m_pFn(other.m_pFn) {}

    CDelegateBase* Copy() const override { return new CDelegate(*this); }
    bool Invoke(void* param) override {
        T* receiver = m_pObj;
        return (receiver->*m_pFn)(param);
    }

protected:
    bool IsSameFunction(const CDelegateBase& other) const override {
        return static_cast<const CDelegate&>(other).m_pFn == m_pFn;
    }

private:
    static const void* TypeTag() {
        static const char tag = 0;
        return &tag;
    }

    O* m_pObj;
    Fn m_pFn;
};

template <class O, class T>
CDelegate<O, T> MakeDelegate(O* object, bool (T::*function)(void*)) {
    return CDelegate<O, T>(object, function);
}

class CEventChain {
public:
    CEventChain() {}
    ~CEventChain();
    CEventChain(const CEventChain&) = delete;
    CEventChain& operator=(const CEventChain&) = delete;

    // Appends a copy unless an equal delegate is already held.
    void operator+=(const CDelegateBase& delegate);
    bool HasDelegates() const { return !m_aDelegates.IsEmpty(); }
    int GetCount() const { return m_aDelegates.GetSize(); }
    // Calls the delegates in order; the first false stops the walk and is
    // returned; an empty chain returns true.
    bool operator()(void* param);

private:
    UiPtrArray m_aDelegates;
};

}  // namespace SkinUI
