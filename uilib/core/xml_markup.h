#pragma once
// Small XML reader for layout files: elements, double-quoted attributes,
// character data, the five predefined entities; comments and processing
// instructions are skipped. The text is edited in place so that names and
// values are handed out as zero-terminated strings inside one buffer.
#include <windows.h>

namespace SkinUI {

class CXmlMarkup;

enum XmlEncoding {
    XMLFILE_ENCODING_UTF8 = 0,
    XMLFILE_ENCODING_UNICODE = 1,  // UTF-16 with byte-order mark
    XMLFILE_ENCODING_ASNI = 2      // the system ANSI code page
};

// Designates one element of a loaded markup; indexes that element's
// attributes on first use. Must not outlive its markup.
class CXmlNode {
public:
    enum { kMaxAttributes = 64 };

    CXmlNode();
    CXmlNode(CXmlMarkup* owner, int index);

    bool IsValid() const { return m_pOwner != nullptr; }
    const wchar_t* GetName() const;
    // Character data of the element (decoded); null for an invalid node.
    const wchar_t* GetValue() const;
    CXmlNode FirstChild() const;
    CXmlNode NextSibling() const;
    CXmlNode GetParent() const;
    bool HasChildren() const;
    int AttributeCount();
    bool HasAttributes();
    const wchar_t* AttributeName(int index);
    const wchar_t* AttributeValue(int index);
    // Copies at most bufferChars characters of the first attribute named
    // exactly name; the copy is always terminated (a longer value is cut to
    // bufferChars - 1 characters). False when absent or invalid.
    bool FindAttribute(const wchar_t* name, wchar_t* buffer, int bufferChars);

private:
    void IndexAttributes();

    int m_iPos;
    int m_nAttributes;
    int m_aAttributes[kMaxAttributes * 2];
    CXmlMarkup* m_pOwner;
};

class CXmlMarkup {
    friend class CXmlNode;

public:
    enum { kMaxFileBytes = 4 * 1024 * 1024 };
    // Elements nest at most this deep (the parser and the layout builder
    // recurse once per level; real layouts stay far below).
    enum { kMaxDepth = 1000 };

    explicit CXmlMarkup(const wchar_t* xml = nullptr);
    ~CXmlMarkup();
    CXmlMarkup(const CXmlMarkup&) = delete;
    CXmlMarkup& operator=(const CXmlMarkup&) = delete;

    bool LoadFromString(const wchar_t* xml);
    bool LoadFromMemory(const BYTE* data, DWORD size, int encoding = XMLFILE_ENCODING_UTF8);
    // Reads the file below the resource folder, or the member of that name
    // in the resource archive when one is set.
    bool LoadFromFile(const wchar_t* name, int encoding = XMLFILE_ENCODING_UTF8);
    void Release();
    bool IsValid() const { return m_pstrXML != nullptr; }

    void SetPreserveWhitespace(bool preserve) { m_bPreserveWhitespace = preserve; }
    const wchar_t* GetLastErrorMessage() const { return m_szErrorMsg; }
    const wchar_t* GetLastErrorLocation() const { return m_szErrorXML; }

    CXmlNode GetRoot();

private:
    struct XmlElement {
        unsigned long iStart;
        unsigned long iChild;
        unsigned long iNext;
        unsigned long iParent;
        unsigned long iData;
    };

    bool Parse();
    bool ParseElement(wchar_t*& text, unsigned long parent, int depth);
    bool ParseAttributes(wchar_t*& text);
    bool ParseData(wchar_t*& text, wchar_t*& dest, wchar_t stop);
    XmlElement* AddElement();
    bool LoadFromBytes(const BYTE* data, DWORD size, int encoding);
    bool Failed(const wchar_t* message, const wchar_t* location = nullptr);

    wchar_t* m_pstrXML;
    XmlElement* m_pElements;
    unsigned long m_nElements;
    unsigned long m_nReservedElements;
    wchar_t m_szErrorMsg[100];
    wchar_t m_szErrorXML[50];
    bool m_bPreserveWhitespace;
};

}  // namespace SkinUI
