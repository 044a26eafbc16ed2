#include "storage/Purge.h"

#include "app/KorvanelApp.h"

Purge::Purge(KorvanelApp &app) : m_app(app) {}

void Purge::Korvanel_PurgeAuto(int)
{
}
