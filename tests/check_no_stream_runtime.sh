#!/bin/bash
# The shipped programs carry no C++ stream or locale runtime: one stream
# object anywhere links every locale facet for char and wchar_t, about 0.8 MB
# of each program (see cmake/jsoncpp). The runtime's type names for
# std::locale::facet and std::ios_base stay in a stripped program whenever
# that code is in it. Nor do they carry the runtime's demangler (about 48 KB,
# see services/terminate_report.cpp), whose texts name "(anonymous namespace)".
set -u
status=0
for exe in "$@"; do
    if grep -aq -e "NSt6locale5facetE" -e "St8ios_base" "$exe"; then
        echo "$(basename "$exe"): carries the C++ stream and locale runtime"
        status=1
    elif grep -aqF "(anonymous namespace)" "$exe"; then
        echo "$(basename "$exe"): carries the C++ demangler"
        status=1
    else
        echo "$(basename "$exe"): no stream, locale or demangler runtime"
    fi
done
exit $status
