/*
 * Finds a keyword by type and index, and a value by its place in the list, stopping the run where
 * there is none.
 */
#include "steering/keywords.h"

#include "frame/stop.h"

namespace quirval {

const Keyword& Keywords::at(KeywordType type, int index) const {
  const auto found = of(type).find(index);
  if (found == of(type).end())
    fail({.fr = "LE DICTIONNAIRE N'A PAS DE MOT-CLE DE TYPE {} ET D'INDEX {}",
          .en = "THE DICTIONARY HAS NO KEY-WORD OF TYPE {} AND INDEX {}"},
         type, index);
  return found->second;
}

const KeywordValue& Keywords::value(KeywordType type, int index, int k) const {
  const Keyword& keyword = at(type, index);
  // `k` counts from 0 and the message from 1: `k` = 2 in a list of two is reported as missing
  // value 3.
  if (k < 0 || k >= keyword.size())
    fail({.fr = "MOT-CLE {} : IL MANQUE LA VALEUR NUMERO {} (VALEURS DONNEES : {})",
          .en = "KEY-WORD {}: VALUE NUMBER {} IS MISSING (VALUES GIVEN: {})"},
         keyword.name, k + 1, keyword.size());
  return keyword.values[k];
}

}  // namespace quirval
