#pragma once
// COM on the calling thread for one scope. Shell calls need it: a verb such
// as "taskbarpin" or "open" may be carried out by a shell extension, and the
// folder picker's new-style dialog is a COM object. Threads of their own
// (the install worker) and the window thread both start without it.
#include <windows.h>
#include <objbase.h>

class ComApartment {
public:
    // A single-threaded apartment unless asked otherwise.
    explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED) : result_(CoInitializeEx(nullptr, model)) {}
    // Every successful initialisation (S_FALSE too: the thread already had
    // this apartment) is matched by exactly one CoUninitialize.
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // False when the thread belongs to another kind of apartment
    // (RPC_E_CHANGED_MODE) or COM could not start; COM calls may still work
    // in the apartment the thread already has.
    bool ok() const { return SUCCEEDED(result_); }
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};
