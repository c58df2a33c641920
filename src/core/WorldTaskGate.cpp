/*
 * Hands every caller the same gate, built on first use.
 */
#include "core/WorldTaskGate.h"

WorldTaskGate& WorldTaskGate::instance()
{
    static WorldTaskGate gate;
    return gate;
}
