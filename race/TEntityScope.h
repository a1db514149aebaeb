#pragma once
#include "race/TEntityManager.h"

class TEntity;
class TScriptObject;

// CURRENT of a manager is the entity for the scope's duration and is put back afterwards; nothing
// without a manager.
class TCurrentScope {
 public:
  TCurrentScope(TEntityManager* manager, TEntity* entity) : manager_(manager) {
    if (manager_) saved_ = manager_->current, manager_->current = entity;
  }
  ~TCurrentScope() {
    if (manager_) manager_->current = saved_;
  }
  TCurrentScope(const TCurrentScope&) = delete;
  TCurrentScope& operator=(const TCurrentScope&) = delete;

 private:
  TEntityManager* manager_;
  TEntity* saved_ = nullptr;
};

// The entity's script object while the running interpreter still holds it, else null.
TScriptObject* LiveScriptObject(const TEntity& entity);
// The script's Notify (code), when the entity has a live script object.
void ScriptNotify(const TEntity& entity, int32_t code);
