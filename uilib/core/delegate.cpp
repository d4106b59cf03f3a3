/*
 * Implements delegate equality and the event chain. The chain owns heap copies of the delegates it
 * is given and deletes them when the chain is destroyed.
 */
#include "delegate.h"

namespace SkinUI {

CDelegateBase::CDelegateBase(void* object, const void* function) : m_pObject(object), m_pFn(function) {}

CDelegateBase::CDelegateBase(const CDelegateBase& other) : m_pObject(other.m_pObject), m_pFn(other.m_pFn) {}

bool CDelegateBase::Equals(const CDelegateBase& other) const {
    // The cheap receiver and type-tag checks run first. IsSameFunction's downcast is valid only
    // because equal tags mean both delegates have the same concrete CDelegate type.
    return m_pObject == other.m_pObject && m_pFn == other.m_pFn && IsSameFunction(other);
}

CEventChain::~CEventChain() {
    for (int i = 0; i < m_aDelegates.GetSize(); ++i)
        delete static_cast<CDelegateBase*>(m_aDelegates[i]);
    m_aDelegates.Empty();
}

void CEventChain::operator+=(const CDelegateBase& delegate) {
    for (int i = 0; i < m_aDelegates.GetSize(); ++i) {
        CDelegateBase* held = static_cast<CDelegateBase*>(m_aDelegates[i]);
        // If an equal delegate is already held, nothing is added.
        if (held && held->Equals(delegate)) return;
    }
    CDelegateBase* copy = delegate.Copy();
    // If Add fails, the new copy is deleted, so the chain never leaks a delegate it did not store.
    if (!m_aDelegates.Add(copy)) delete copy;
}

bool CEventChain::operator()(void* param) {
    for (int i = 0; i < m_aDelegates.GetSize(); ++i) {
        CDelegateBase* held = static_cast<CDelegateBase*>(m_aDelegates[i]);
        // Delegates after the first one that returns false are not called.
        if (held && !held->Invoke(param)) return false;
    }
    return true;
}

}  // namespace SkinUI
