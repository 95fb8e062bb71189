// A coloured vertex of the shadow pass, carried by the light's projection. Only the colour's own alpha
// decides whether it casts a shadow; unlike a textured vertex's, the object's opacity does not enter.
#include "Vertex.hlsli"

struct Output {
    float4 position : SV_Position;
    float alpha : COLOR;
};

Output main(float4 position : POSITION, float4 color : COLOR) {
    Output o;
    o.position = mul(lightProjection, position);
    o.alpha = color.a;
    return o;
}
