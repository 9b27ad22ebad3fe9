// Run-time class records: each kit class that carries one can name its
// class, its base and its object size, test derivation and, when it is
// dynamically creatable, make a new object of its class.
#pragma once

#include "gui/vgx_export.h"
#include "platform/base/win_types.h"

class CObject;

struct VGX_API CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;                   // 0xFFFF: not serialised by schema
  CObject* (*m_pfnCreateObject)();  // null: not dynamically creatable
  CRuntimeClass* m_pBaseClass;

  // A new object of the class (owned by the caller), or null when the class
  // is not dynamically creatable.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class VGX_API CObject {
 public:
  virtual ~CObject() = default;
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* cls) const;
  static CRuntimeClass classCObject;
  static CRuntimeClass* GetThisClass() { return &classCObject; }
};

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)                     \
 public:                                          \
  static CRuntimeClass class##name;               \
  static CRuntimeClass* GetThisClass();           \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name) \
  DECLARE_DYNAMIC(name)         \
  static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS_(name, base, schema, create)                                               \
  CRuntimeClass name::class##name = {#name, static_cast<int>(sizeof(name)), schema, create, RUNTIME_CLASS(base)}; \
  CRuntimeClass* name::GetThisClass() { return RUNTIME_CLASS(name); }                                     \
  CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }

#define IMPLEMENT_DYNAMIC(name, base) IMPLEMENT_RUNTIMECLASS_(name, base, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(name, base)                   \
  CObject* name::CreateObject() { return new name; }      \
  IMPLEMENT_RUNTIMECLASS_(name, base, 0xFFFF, &name::CreateObject)
