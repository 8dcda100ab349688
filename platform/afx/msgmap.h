// Message maps: a class binds messages, commands and notifications to its
// handlers in a short table, chained to its base class's table.
//
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_WM_PAINT()
//     ON_BN_CLICKED(IDC_START, OnStart)
//   END_MESSAGE_MAP()
#pragma once

#include "platform/win/messages.h"

class CCmdTarget;

// A handler thunk: calls the handler with the message's arguments; false
// when the handler declines (a reflected colour request answered with null).
using AFX_PMSG = bool (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // the message; WM_COMMAND also matches code and id
  UINT nCode;
  UINT nID;
  UINT nLastID;
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define afx_msg

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // Runs the handler of a command (WM_COMMAND's id and notification code);
  // false when there is none.
  virtual BOOL OnCmdMsg(UINT nID, int nCode);
  virtual const AFX_MSGMAP* GetMessageMap() const;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  // The entry for a message in this object's map or its bases', or null.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
  // Whether this object's map or its bases' handle any message from `first`
  // to `last`.
  bool HandlesAnyOf(UINT first, UINT last) const;
};

#define DECLARE_MESSAGE_MAP()                       \
 protected:                                         \
  static const AFX_MSGMAP* GetThisMessageMap();     \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }       \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                      \
    using ThisClass [[maybe_unused]] = theClass;                                         \
    using TheBaseClass = baseClass;                                                      \
    static const AFX_MSGMAP_ENTRY messageEntries[] = {
#define END_MESSAGE_MAP()                                                                \
  {0, 0, 0, 0, nullptr}                                                                  \
  }                                                                                      \
  ;                                                                                      \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, messageEntries}; \
  return &messageMap;                                                                    \
  }

// A handler's thunk may leave any of the message's arguments unused.
#define ORVEL_AFX_THUNK(body)                                                            \
  [](CCmdTarget* target, [[maybe_unused]] WPARAM wParam, [[maybe_unused]] LPARAM lParam, \
     [[maybe_unused]] LRESULT* result) -> bool { body }
#define ORVEL_AFX_SELF static_cast<ThisClass*>(target)
// afx_msg void memberFxn()
#define ORVEL_AFX_CALL(memberFxn) ORVEL_AFX_THUNK(ORVEL_AFX_SELF->memberFxn(); return true;)

// Commands and control notifications (WM_COMMAND); a command is code 0.
#define ON_CONTROL(code, id, memberFxn) {WM_COMMAND, UINT(code), UINT(id), UINT(id), ORVEL_AFX_CALL(memberFxn)},
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// A control's own notifications, reflected back to it by its parent.
#define ON_CONTROL_REFLECT(code, memberFxn) {WM_REFLECT_BASE + WM_COMMAND, UINT(code), 0, 0, ORVEL_AFX_CALL(memberFxn)},
// afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor); a null brush declines.
#define ON_WM_CTLCOLOR_REFLECT()                                                                        \
  {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, ORVEL_AFX_THUNK(                                              \
     CDC dc; dc.m_hDC = reinterpret_cast<HDC>(wParam);                                                   \
     const HBRUSH brush = ORVEL_AFX_SELF->CtlColor(&dc, UINT(lParam)); dc.m_hDC = nullptr;               \
     *result = reinterpret_cast<LRESULT>(brush); return brush != nullptr;)},

// afx_msg LRESULT OnMessage(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn) \
  {UINT(message), 0, 0, 0, ORVEL_AFX_THUNK(*result = ORVEL_AFX_SELF->memberFxn(wParam, lParam); return true;)},

// Window messages, with the class library's handler signatures.
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, ORVEL_AFX_CALL(OnPaint)},
#define ON_WM_SYSCOMMAND() \
  {WM_SYSCOMMAND, 0, 0, 0, ORVEL_AFX_THUNK(ORVEL_AFX_SELF->OnSysCommand(UINT(wParam), lParam); return true;)},
#define ON_WM_QUERYDRAGICON()                                                                                 \
  {WM_QUERYDRAGICON, 0, 0, 0, ORVEL_AFX_THUNK(*result = reinterpret_cast<LRESULT>(ORVEL_AFX_SELF->OnQueryDragIcon()); \
                                              return true;)},
// afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo)
#define ON_WM_HELPINFO()                                                                                  \
  {WM_HELP, 0, 0, 0, ORVEL_AFX_THUNK(*result = ORVEL_AFX_SELF->OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam)); \
                                     return true;)},
// afx_msg void OnMouseMove(UINT nFlags, CPoint point)
#define ON_WM_MOUSEMOVE()                                                                               \
  {WM_MOUSEMOVE, 0, 0, 0, ORVEL_AFX_THUNK(                                                              \
     ORVEL_AFX_SELF->OnMouseMove(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));      \
     return true;)},
// afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
#define ON_WM_SETCURSOR()                                                                               \
  {WM_SETCURSOR, 0, 0, 0, ORVEL_AFX_THUNK(                                                              \
     *result = ORVEL_AFX_SELF->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),            \
                                           LOWORD(DWORD_PTR(lParam)), HIWORD(DWORD_PTR(lParam)));        \
     return true;)},
