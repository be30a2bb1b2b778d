// Stand-in for the plug-in loader until it is built; delete this file when plugins_init exists.
void plugins_init()
{
}
