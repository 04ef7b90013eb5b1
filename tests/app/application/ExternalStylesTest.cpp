// Where a performance list generated from the external styles is proposed: beside "My Styles" in
// "My Performances" when the root is "My Styles" itself (any case, a closing separator or not),
// else in the root.
#include <gtest/gtest.h>

#include <string>

#include "app/application/CExternalStyles.h"

TEST(ExternalStyles, TheGeneratedListIsProposedBesideMyStyles)
{
    struct Case {
        const char* root;
        const char* proposal;
    };
    const Case cases[] = {
        {"/media/Backup/My Styles", "/media/Backup/My Performances/ExternalStyles.ups"},
        {"/media/Backup/My Styles/", "/media/Backup/My Performances/ExternalStyles.ups"},
        {"/media/Backup/my styles", "/media/Backup/My Performances/ExternalStyles.ups"},
        {"/media/Backup/My Styles/Rock", "/media/Backup/My Styles/Rock/ExternalStyles.ups"},
        {"/media/Música/My Styles", "/media/Música/My Performances/ExternalStyles.ups"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.proposal, ExternalStylesListProposal(c.root)) << c.root;
}
