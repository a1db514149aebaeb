#pragma once
#include <memory>

#include "Utility/ControlInterface.h"

class DuplicatedObjectStore;
class Node;
class NetworkSignature;

// What a kind of facade brings of its own: the process's network signature.
class FacadeFactory {
 public:
  virtual ~FacadeFactory() = default;
  virtual bool CreateLocalNetworkSignature() { return true; }
};

// A station's middleware: the first facade of the process starts the subsystems, each facade owns its
// node and its object store, and the last one deleted stops the subsystems. One facade per context: a
// second one stays invalid and its deletion touches nothing of the first.
class ProductFacade : public ControlInterface {
 public:
  ProductFacade(FacadeFactory* pFactory);
  ~ProductFacade() override;

  bool IsValid() const { return m_bValid; }
  Node* GetNode() const { return m_pNode; }
  DuplicatedObjectStore* GetStore() const { return m_pStore; }

  // The number of facades that passed their registration and are not yet deleted.
  static unsigned GetFacadeCount();

 private:
  Node* m_pNode = nullptr;
  DuplicatedObjectStore* m_pStore = nullptr;
  FacadeFactory* m_pFactory;
  bool m_bCounted = false;
  bool m_bValid = false;
};

// The facade the game creates when its network starts.
class NetDup : public ProductFacade {
 public:
  NetDup();

  // Writes the product line, the notice line, the caller's text and an empty line at level 1.
  static void TraceProductInfo(const char* szText);
};
